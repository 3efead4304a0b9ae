// A receiver that follows its sender's group follows every way the sender
// is moved: set by hand, by a settings file the sender loads and by one a
// remote control loads into it (either holds the status off while it runs),
// also where it missed the announcement of the move.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

  // The ways the sender is moved, from the group it stands on.
  enum Way { ByHand, ItsFile, RemoteFile };
  void move(Way way, const koString& from, const koString& to) {
    if (way == ByHand) {
      OrrinSetAddress(to.c_str());
      return;
    }
    // A settings file that names another group and nothing else.
    std::ofstream(file, std::ios::trunc) << "[Sender]\nMulticastAddress=" << to.c_str() << "\n";
    if (way == ItsFile) {
      EXPECT_TRUE(OrrinReadIniFile(file.c_str()));
      return;
    }
    koObjectPtr<RemoteLoad> control(new RemoteLoad);
    moveTo(*control, from, 3000);
    ASSERT_TRUE(control->open());
    EXPECT_TRUE(control->load(file));
    control->close();
  }

  const koString base = testGroup(0);
  const std::string file = scratchDirectory() + "/moves.ini";
  koObjectPtr<Pellam> receiver;
};

TEST_F(SenderMoves, AFollowingReceiverFollowsEveryWay) {
  const struct {
    const char* way;
    Way move;
  } ways[] = {{"set by hand", ByHand}, {"its settings file", ItsFile}, {"a remote control's settings file", RemoteFile}};
  int group = 1;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const koString to = testGroup(group++);
    move(w.move, base, to);
    EXPECT_STREQ(OrrinGetAddress(), to.c_str());
    EXPECT_TRUE(receives(to)) << "the receiver stays on " << receiver->getAddress().c_str();
    OrrinSetAddress(base.c_str());
    ASSERT_TRUE(receives(base));
  }
}

// The one announcement of a move may be lost. A receiver that missed it (it
// stood on another group meanwhile: nothing reaches it, as when the datagram
// is lost) and comes back to a group the sender left still follows the
// sender to where it stands now, through any moves since.
TEST_F(SenderMoves, AReceiverThatMissedTheMoveFollowsLater) {
  const koString away = testGroup(7);
  const struct {
    const char* what;
    Way way;
    std::vector<int> heard;   // moves the receiver follows, from the base group
    std::vector<int> missed;  // moves made while it stands away
    int back;                 // the group it comes back to
    int ends;                 // the group it must end on
  } rows[] = {
      {"a missed move, set by hand", ByHand, {}, {1}, 0, 1},
      {"a missed move, its settings file", ItsFile, {}, {1}, 0, 1},
      {"a missed move, a remote control's settings file", RemoteFile, {}, {1}, 0, 1},
      {"two missed moves, back on the first group", ByHand, {}, {1, 2}, 0, 2},
      {"two missed moves, back on the group between", ItsFile, {}, {1, 2}, 1, 2},
      {"a followed move, then a missed way back", ByHand, {1}, {0}, 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    koString at = base;
    for (int to : row.heard) {
      move(row.way, at, testGroup(to));
      at = testGroup(to);
      ASSERT_TRUE(receives(at));
    }
    receiver->setAddress(away);
    for (int to : row.missed) {
      move(row.way, at, testGroup(to));
      at = testGroup(to);
      ASSERT_STREQ(OrrinGetAddress(), at.c_str());
    }
    receiver->setAddress(testGroup(row.back));
    EXPECT_TRUE(receives(testGroup(row.ends))) << "the receiver stays on " << receiver->getAddress().c_str();
    OrrinSetAddress(base.c_str());
    receiver->setAddress(base);
    ASSERT_TRUE(receives(base));
  }
}

}  // namespace
