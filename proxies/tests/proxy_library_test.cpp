// The proxy library's hand-written entries: without a running proxy they
// answer their fallback, and what their work throws stays inside the library,
// logged once per kind under the entry's name.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "koObject.h"
#include "log_capture.h"
#include "proxy_library.h"

namespace {

struct Interface {};

class FakeProxy : public koObject, public Interface {
 public:
  bool open() { return opens; }
  void close() {}
  bool writeIniFile() { throw std::runtime_error("disk gone"); }
  static inline bool opens = true;
};

Interface* gBound = nullptr;
void bind(Interface* target, const koCriticalSection*) { gBound = target; }

TEST(ProxyLibrary, EntriesAnswerTheirFallbackWithoutARunningProxyOrWhenTheWorkThrows) {
  proxies::ProxyLibrary<FakeProxy, Interface> library(&bind);
  const auto write = [&] { return library.on("FakeWriteIniFile", 7, [](FakeProxy& p) { return p.writeIniFile(); }); };
  const auto read = [&] { return library.on("FakeReadIniFile", 7, [](FakeProxy&) { return 1; }); };
  EXPECT_EQ(read(), 7);  // never started

  FakeProxy::opens = false;
  EXPECT_FALSE(library.initialize());
  EXPECT_EQ(read(), 7);  // its channel did not open
  EXPECT_EQ(gBound, nullptr);

  FakeProxy::opens = true;
  ASSERT_TRUE(library.initialize());
  EXPECT_NE(gBound, nullptr);
  EXPECT_EQ(read(), 1);
  LogCapture capture;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(write(), 7);
    EXPECT_EQ(capture.lines(), round == 0 ? std::vector<std::string>{"[Error] : FakeWriteIniFile: disk gone"}
                                          : std::vector<std::string>());
  }
  library.shutdown();
  EXPECT_EQ(gBound, nullptr);
  EXPECT_EQ(read(), 7);
}

}  // namespace
