// A receiver that follows its sender's group follows every way the sender
// is moved: set by hand, by a settings file the sender loads and by one a
// remote control loads into it (either holds the status off while it runs).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "Pellam.h"
#include "engine_rig.h"
#include "orrin_flat.h"
#include "orrin_settings_file.h"
#include "proxy_object.h"
#include "settings_load.h"

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

// What a remote control's Load Setting does: the file read on its machine,
// each key sent to the engine between freeze on and off.
class RemoteLoad : public proxies::ProxyObject<OrrinStub> {
 public:
  bool load(const std::string& path) {
    const orrin::SettingsFileReader file(path.c_str());
    return proxies::loadSettings<orrin::ApplyOptions>(
        *this, _events, [&](const orrin::ApplyOptions& options) { return orrin::applySettings(*this, file, options); });
  }

 protected:
  ~RemoteLoad() override = default;
};

class SenderMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(registerModules());
    useTestRates();
    ASSERT_TRUE(OrrinInitialize(0));
    OrrinSetAddress(base.c_str());
    for (int i = 0; i < OrrinGetNumVideoSources(); ++i)
      if (std::string(OrrinGetVideoSourceFriendlyName(i)) == "Digital Clock") OrrinSetVideoSource(i);
    PellamOptions options;
    options.group = base;
    receiver = new Pellam(options);
    ASSERT_TRUE(receiver->initialize(0));
    receiver->setSynchronizeSenderAddressOn(true);
    ASSERT_TRUE(receives(base)) << "the receiver shows the sender's picture";
  }
  void TearDown() override {
    if (receiver) receiver->shutdown();
    OrrinShutdown();
  }

  // Whether the receiver stands on the group and hears the sender's status
  // and picture there within a generous time; meanwhile the status goes out
  // again twice a second, as the host program has it.
  bool receives(const koString& group) {
    auto sent = std::chrono::steady_clock::now();
    return waitFor(
        [&] {
          if (std::chrono::steady_clock::now() - sent > 500ms) {
            OrrinSendStatus();
            sent = std::chrono::steady_clock::now();
          }
          return receiver->getAddress() == group.c_str() && receiver->receiveSenderData() &&
                 receiver->receiveVideo();
        },
        30s);
  }

  const koString base = testGroup(0);
  const std::string file = scratchDirectory() + "/moves.ini";
  koObjectPtr<Pellam> receiver;
};

TEST_F(SenderMoves, AFollowingReceiverFollowsEveryWay) {
  // A settings file that names another group and nothing else.
  const auto naming = [this](const koString& group) {
    std::ofstream(file, std::ios::trunc) << "[Sender]\nMulticastAddress=" << group.c_str() << "\n";
  };
  const struct {
    const char* way;
    std::function<void(const koString& to)> move;
  } ways[] = {
      {"set by hand", [](const koString& to) { OrrinSetAddress(to.c_str()); }},
      {"its settings file",
       [&](const koString& to) {
         naming(to);
         EXPECT_TRUE(OrrinReadIniFile(file.c_str()));
       }},
      {"a remote control's settings file",
       [&](const koString& to) {
         naming(to);
         koObjectPtr<RemoteLoad> control(new RemoteLoad);
         moveTo(*control, base, 3000);
         ASSERT_TRUE(control->open());
         EXPECT_TRUE(control->load(file));
         control->close();
       }},
  };
  int group = 1;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const koString to = testGroup(group++);
    w.move(to);
    EXPECT_STREQ(OrrinGetAddress(), to.c_str());
    EXPECT_TRUE(receives(to)) << "the receiver stays on " << receiver->getAddress().c_str();
    OrrinSetAddress(base.c_str());
    ASSERT_TRUE(receives(base));
  }
}

}  // namespace
