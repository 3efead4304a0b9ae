// The tables that run alike cases over the three proxy libraries, each
// against its engine's double (engine_double.h) on host 1 of
// tools/netns-hosts, this process on the last host. A test that includes
// this links the three proxy libraries.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_process.h"
#include "netns_test.h"
#include "orrin_flat.h"
#include "orrinproxy_library.h"
#include "pellam_flat.h"
#include "pellamproxy_library.h"
#include "proxy_testing.h"
#include "tessel_flat.h"
#include "tesselproxy_library.h"

namespace proxytest {

// One proxy library and the double its cases talk to.
struct OverDouble {
  const char* name;
  const char* engineDouble;
  std::function<bool()> initialize;
  std::function<void(InvokeLog*)> listen;
  std::function<void(unsigned ms)> waitForReplies;
  std::function<bool()> answers;  // a query the double answers as it should
  void (*shutdown)();
};

inline OverDouble orrinOverDouble(const char* engineDouble) {
  return {"Orrinproxy", engineDouble, [] { return OrrinInitialize(); },
          [](InvokeLog* log) { OrrinSetUICallbackFunction(&InvokeLog::callback, log); },
          [](unsigned ms) { waitForRepliesUpTo(*orrinproxy::proxy(), ms); },
          [] { return OrrinGetPacketSize() == 1024; }, [] { OrrinShutdown(); }};
}

inline OverDouble pellamOverDouble(const char* engineDouble) {
  return {"Pellamproxy", engineDouble, [] { return PellamInitialize(); },
          [](InvokeLog* log) { PellamSetCallbackFunction(&InvokeLog::callback, log); },
          [](unsigned ms) { waitForRepliesUpTo(*pellamproxy::proxy(), ms); },
          [] { return *PellamGetAddress() != '\0'; }, [] { PellamShutdown(); }};
}

inline OverDouble tesselOverDouble(const char* engineDouble) {
  return {"Tesselproxy", engineDouble, [] { return TesselInitialize(); },
          [](InvokeLog* log) { TesselSetUICallbackFunction(&InvokeLog::callback, log); },
          [](unsigned ms) { waitForRepliesUpTo(*tesselproxy::proxy(), ms); },
          [] { return TesselGetNumMediaReceiver() == 2; }, [] { TesselShutdown(); }};
}

// The double started and answering, the proxy's calls reported to `log`,
// the proxy shut down at the end. Param: an OverDouble with the table's own
// fields after it.
template <typename Param>
class OverDoubleTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    using namespace std::chrono_literals;
    if (hostNames().size() < 2) GTEST_SKIP() << "needs tools/netns-hosts 2";
    const OverDouble& p = this->GetParam();
    ASSERT_TRUE(registerModules());
    ASSERT_TRUE(p.initialize());
    p.listen(&log);
    p.waitForReplies(kReplyWait);
    host = std::make_unique<HostProcess>(1, std::vector<std::string>{p.engineDouble});
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(host->waitForLine("ready", 30s));
    ASSERT_TRUE(eventually(p.answers, 30s));
  }
  void TearDown() override {
    if (this->GetParam().shutdown) this->GetParam().shutdown();
  }

  // Long enough for a loaded machine's reply; a query never answered costs
  // it at every attempt.
  static constexpr unsigned kReplyWait = 400;

  InvokeLog log;
  std::unique_ptr<HostProcess> host;
};

}  // namespace proxytest
