// Following the sender's status over the registered modules with a scripted
// sender: zoom and overlay values set in place without a rebuild, the
// sender's group followed (and not followed), the sender counted gone when
// silent and back when it returns, a rebuild for a new media type, hostile
// records that change nothing, and shutdown while records and media arrive.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "receiver_rig.h"
#include "vzBulgelensFilter.h"
#include "vzGraphManager.h"
#include "vzInfluxFilter.h"
#include "vzLayerblendFilter.h"
#include "vzOutfluxFilter.h"

using namespace pellamtest;

namespace {

class StatusRig : public ReceiverRig {
 protected:
  void SetUp() override {
    ReceiverRig::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sender->setMain(Picture::solid(320, 240, 90, 100, 110));
    sender->setSub(Picture::solid(176, 144, 10, 20, 30));
    sender->setPointer(std::pair{0.25f, 0.25f});
    sender->start();
  }

  vzBulgelensFilter* bulgelens() { return static_cast<vzBulgelensFilter*>((*engine)->filter("Bulgelens")); }
  vzLayerblendFilter* layerblend() { return static_cast<vzLayerblendFilter*>((*engine)->filter("Layerblend")); }
  vzInfluxFilter* influx(const char* name) { return static_cast<vzInfluxFilter*>((*engine)->filter(name)); }

  // Announces a record whose overlay blending marks it and waits until the
  // engine has handled it (and so every record before it).
  void announceMarked(Heralda record, int marker) {
    record.imageCompoundBlendingType = marker;
    sender->announce(record);
    ASSERT_TRUE(waitFor([&] { return layerblend()->getBlending() == marker; })) << "marker " << marker;
  }
};

// A record that changes only zoom and overlay values sets them on the
// running filters: no rebuild, the pair of timer events, the picture goes on.
TEST_F(StatusRig, InPlaceChangesDoNotRebuild) {
  startEngine();
  Heralda record = status(2, group);
  show(record, 320, 240);
  const unsigned builds = (*engine)->getNumBuilds();
  engine->events().clear();

  record.bulgelensMaskType = 1;
  record.bulgelensMaskWidth = 96;
  record.bulgelensMaskHeight = 72;
  record.imageCompoundMaskType = 2;
  record.imageCompoundBlendingType = 1;
  sender->announce(record);
  ASSERT_TRUE(waitFor([&] { return layerblend()->getBlending() == 1; }));
  // The timer starts again once the values are set.
  ASSERT_TRUE(waitFor([&] { return engine->events().count("TimerStart") > 0; }));
  unsigned width = 0, height = 0;
  bulgelens()->getMaskSize(width, height);
  EXPECT_EQ(width, 96u);
  EXPECT_EQ(height, 72u);
  EXPECT_EQ(bulgelens()->getMask(), 1);
  EXPECT_EQ(layerblend()->getMask(), 2);
  EXPECT_EQ((*engine)->getNumBuilds(), builds);
  EXPECT_EQ(engine->events().events(), (std::vector<std::string>{"TimerStop", "TimerStart"}));
  EXPECT_TRUE((*engine)->isGraphRunning());

  // The same record again changes nothing and raises nothing; the next
  // change shows it was handled.
  engine->events().clear();
  sender->announce(record);
  announceMarked(record, 0);
  ASSERT_TRUE(waitFor([&] { return engine->events().count("TimerStart") > 0; }));
  EXPECT_EQ(engine->events().events(), (std::vector<std::string>{"TimerStop", "TimerStart"}));
  EXPECT_EQ((*engine)->getNumBuilds(), builds);
}

// With following on, a new numeric multicast group in the status moves the
// media, pointer, status and mediation channels; the sender is then heard
// on the new group.
TEST_F(StatusRig, FollowsTheSendersGroup) {
  startEngine();
  (*engine)->setSynchronizeSenderAddressOn(true);
  Heralda record = status(0, group);
  show(record, 320, 240);

  const koString moved = testGroup(1);
  record.multicastAddress = moved;
  sender->announce(record);
  ASSERT_TRUE(waitFor([&] { return (*engine)->getAddress() == moved.c_str(); }));
  for (const char* name : {"VideoReceiver(Sub)", "AudioReceiver", "PointerFocusReceiver", "PointerReceiver0"})
    EXPECT_STREQ(influx(name)->getAddress().c_str(), moved.c_str()) << name;
  EXPECT_STREQ(static_cast<vzOutfluxFilter*>((*engine)->filter("PointerSender"))->getAddress().c_str(),
               moved.c_str());
  EXPECT_STREQ((*engine)->mediatorAddress().c_str(), moved.c_str());

  // The status receiver moved too: a sender on the new group is followed.
  sender = std::make_unique<ScriptedSender>(moved);
  sender->setMain(Picture::solid(320, 240, 1, 2, 3));
  sender->start();
  show(status(1, moved), 176, 144);
}

// Nothing moves for: following off, an empty address, a unicast address, a
// host name, the current group. Each case ends with a marked record, so
// the case was handled when the mark shows.
TEST_F(StatusRig, OtherAddressesAreNotFollowed) {
  startEngine();
  Heralda record = status(0, group);
  show(record, 320, 240);
  const struct {
    const char* what;
    bool follow;
    const char* address;
  } cases[] = {{"following off", false, "239.200.1.1"},
               {"empty", true, ""},
               {"unicast", true, "198.18.0.1"},
               {"host name", true, "localhost"},
               {"IPv6 unicast", true, "fd42::1"}};
  int marker = 1;
  for (const auto& c : cases) {
    (*engine)->setSynchronizeSenderAddressOn(c.follow);
    record.multicastAddress = c.address;
    announceMarked(record, marker);
    marker = 1 - marker;
    EXPECT_STREQ((*engine)->getAddress().c_str(), group.c_str()) << c.what;
    EXPECT_STREQ(influx("PointerReceiver0")->getAddress().c_str(), group.c_str()) << c.what;
  }
  EXPECT_STREQ((*engine)->mediatorAddress().c_str(), group.c_str());
}

// Silent for the record's lifetime (3000 ms): gone, without any event;
// back with the next record.
TEST_F(StatusRig, SilentSenderIsGoneAfterThreeSeconds) {
  startEngine();
  show(status(0, group), 320, 240);
  sender->repeatEvery(300);
  ASSERT_TRUE(waitFor([&] { return (*engine)->receiveSenderData(); }));
  sender->repeatEvery(0);
  const auto silent = std::chrono::steady_clock::now();
  (*engine)->getValid();  // a handler in progress ends first: it holds the engine lock
  engine->events().clear();
  ASSERT_TRUE(waitFor([&] { return !(*engine)->receiveSenderData(); }, 6s));
  const auto gone = std::chrono::steady_clock::now();
  // Counted from the last record sent, which a loaded machine may have sent
  // well before the sender fell silent, or just after (the exact rule:
  // pellam_rules_test).
  EXPECT_GE(gone - sender->lastStatusSent(), 2000ms);
  EXPECT_LE(gone - silent, 4500ms);
  for (const std::string& e : engine->events().events()) ADD_FAILURE() << "event while silent: " << e;
  sender->announce(status(0, group));
  EXPECT_TRUE(waitFor([&] { return (*engine)->receiveSenderData(); }));
}

// A failing build counts while the sender is heard; once it is silent a
// build reports itself valid whatever it holds.
TEST_F(StatusRig, ValidityFollowsTheSendersPresence) {
  sender->setMain({});  // no main video: every layout fails at its first step
  sender->setAudio(false);
  startEngine();
  // A build counts the sender as heard for its lifetime from the record's
  // arrival; one that ends later, as a loaded machine's may, finds it gone
  // and reports itself valid: then a record of another layout builds again.
  int focusDisplay = 0;
  unsigned builds = 0;
  sender->announce(status(focusDisplay, group));
  ASSERT_TRUE(waitFor(
      [&] {
        if (!(*engine)->getValid()) return true;
        if ((*engine)->getNumBuilds() == builds) return false;
        builds = (*engine)->getNumBuilds();
        focusDisplay = 1 - focusDisplay;
        sender->announce(status(focusDisplay, group));
        return false;
      },
      30s));
  int count = 0, category = 0;
  koString text;
  (*engine)->getErrorMessage(count, category, text);
  EXPECT_GE(count, 2) << "the video layout and the audio layout (built all the same)";
  EXPECT_EQ(category, 4);
  EXPECT_STREQ(text.c_str(), "Audio");
  ASSERT_TRUE(waitFor([&] { return !(*engine)->receiveSenderData(); }));
  (*engine)->getErrorMessage(count, category, text);
  (*engine)->freeze(true);
  (*engine)->freeze(false);  // one more build, with the sender gone
  int after = 0;
  (*engine)->getErrorMessage(after, category, text);
  EXPECT_EQ(after, count + 2);
  EXPECT_TRUE((*engine)->getValid());
}

// A sender without sound: the picture shows all the same, while the audio
// layout's failure stays counted and the engine invalid. The other way
// round, a sender without a picture: the sound plays.
TEST_F(StatusRig, AFailedPartKeepsTheOtherPlaying) {
  sender->setAudio(false);
  startEngine();
  show(status(0, group), 320, 240);
  EXPECT_TRUE(receiver().isGraphRunning());
  EXPECT_FALSE(receiver().getValid());
  int count = 0, category = 0;
  koString text;
  receiver().getErrorMessage(count, category, text);
  EXPECT_GE(count, 1);
  EXPECT_EQ(category, 4);
  EXPECT_STREQ(text.c_str(), "Audio");

  engine->shutdown();
  sender->setMain({});
  sender->setAudio(true);
  startEngine();
  sender->repeatEvery(300);
  ASSERT_TRUE(waitFor([&] { return receiver().receiveSenderData(); }));
  const vzFilter* speaker = receiver().filter("AudioRender");
  ASSERT_NE(speaker, nullptr);
  ASSERT_TRUE(waitFor([&] { return connected(speaker) && receiver().isGraphRunning(); }))
      << "the sound plays without a picture";
  EXPECT_FALSE(receiver().getValid());
  receiver().getErrorMessage(count, category, text);
  EXPECT_STREQ(text.c_str(), "Video");
}

// A sender that announces no audio (it has no audio source): the receiver
// builds no audio layout, so nothing fails; once it announces audio again,
// the receiver rebuilds with the audio layout.
TEST_F(StatusRig, AudioLayoutFollowsTheAnnouncement) {
  sender->setAudio(false);
  startEngine();
  Heralda silent = status(0, group);
  silent.audioOn = 0;
  show(silent, 320, 240);
  const vzFilter* speaker = receiver().filter("AudioRender");
  ASSERT_NE(speaker, nullptr);
  EXPECT_TRUE(receiver().getValid());
  EXPECT_FALSE(connected(speaker));
  int count = 0, category = 0;
  koString text;
  receiver().getErrorMessage(count, category, text);  // at most a build before the picture settled
  EXPECT_STRNE(text.c_str(), "Audio");

  sender->setAudio(true);
  sender->announce(status(0, group));
  EXPECT_TRUE(waitFor([&] { return connected(speaker) && receiver().isGraphRunning(); }));
  EXPECT_FALSE(waitForPicture(receiver(), 320, 240).empty());
}

// The start switch stops and restarts the graph as it is, without a rebuild.
TEST_F(StatusRig, StartSwitchKeepsTheLayout) {
  startEngine();
  show(status(1, group), 176, 144);
  const unsigned builds = receiver().getNumBuilds();
  receiver().setStart(false);
  EXPECT_FALSE(receiver().isGraphRunning());
  EXPECT_GT(receiver().graphManager()->getNumFilters(), 0u) << "the layout stays";
  receiver().setStart(true);
  EXPECT_TRUE(receiver().isGraphRunning());
  EXPECT_EQ(receiver().getNumBuilds(), builds);
}

// The sender's video settling on a new media type rebuilds the graph.
TEST_F(StatusRig, NewMediaTypeRebuilds) {
  startEngine();
  show(status(0, group), 320, 240);
  const unsigned builds = (*engine)->getNumBuilds();
  engine->events().clear();
  sender->setMain(Picture::solid(640, 480, 200, 100, 0));
  EXPECT_FALSE(waitForPicture(**engine, 640, 480).empty());
  EXPECT_GT((*engine)->getNumBuilds(), builds);
  EXPECT_GE(engine->events().count("TimerStop"), 1);
  // The picture shows while the graph starts, which the rebuild waits for
  // without the engine lock; the timer starts again once the rebuild ends.
  EXPECT_TRUE(waitFor([&] { return engine->events().count("TimerStop") == engine->events().count("TimerStart"); }))
      << engine->events().count("TimerStop") << " stops, " << engine->events().count("TimerStart") << " starts";
}

// Records with values no sender gives keep the layout and the filters'
// values, are reported, and crash nothing.
TEST_F(StatusRig, HostileRecordsChangeNothing) {
  startEngine();
  (*engine)->setSynchronizeSenderAddressOn(true);
  const Heralda good = status(2, group);
  show(good, 320, 240);
  const struct {
    const char* what;
    void (*spoil)(Heralda&);
  } cases[] = {
      {"focus display 7", [](Heralda& r) { r.focusDisplay = 7; }},
      {"focus display -1", [](Heralda& r) { r.focusDisplay = -1; }},
      {"partial zoom size 99", [](Heralda& r) { r.partialZoomOutputVideoResolution = 99; }},
      {"zoom size -1", [](Heralda& r) { r.bulgelensOutputVideoResolution = -1; }},
      {"overlay size huge", [](Heralda& r) { r.imageCompoundMainVideoResolution = 1 << 30; }},
      {"overlay picture of 1 << 20 across", [](Heralda& r) {
         r.imageCompoundMainVideoWidth = 1 << 20;
         r.imageCompoundMainVideoHeight = 480;
       }},
      {"zoom mask 9", [](Heralda& r) { r.bulgelensMaskType = 9; }},
      {"zoom mask of no width", [](Heralda& r) { r.bulgelensMaskWidth = 0; }},
      {"zoom mask huge", [](Heralda& r) { r.bulgelensMaskHeight = 70000; }},
      {"overlay mask -3", [](Heralda& r) { r.imageCompoundMaskType = -3; }},
      {"blending 5", [](Heralda& r) { r.imageCompoundBlendingType = 5; }},
      {"address not an address", [](Heralda& r) { r.multicastAddress = "not an address"; }},
  };
  int marker = 1;
  for (const auto& c : cases) {
    const unsigned builds = (*engine)->getNumBuilds();
    const unsigned reports = (*engine)->getNumStatusReports();
    unsigned width = 0, height = 0;
    bulgelens()->getMaskSize(width, height);
    Heralda hostile = good;
    hostile.imageCompoundBlendingType = 1 - marker;  // as the last marked record had it
    c.spoil(hostile);
    sender->announce(hostile);
    ASSERT_TRUE(waitFor([&] { return (*engine)->getNumStatusReports() > reports; })) << c.what;
    EXPECT_EQ((*engine)->getNumBuilds(), builds) << c.what;
    unsigned w = 0, h = 0;
    bulgelens()->getMaskSize(w, h);
    EXPECT_EQ(w, width) << c.what;
    EXPECT_EQ(h, height) << c.what;
    EXPECT_EQ(bulgelens()->getMask(), good.bulgelensMaskType) << c.what;
    EXPECT_STREQ((*engine)->getAddress().c_str(), group.c_str()) << c.what;
    announceMarked(good, marker);
    marker = 1 - marker;
  }
  // A good record after one whose layout was refused builds that layout
  // again: its picture comes with the next frame.
  EXPECT_FALSE(waitForPicture(**engine, 320, 240).empty()) << "still the zoom's picture";
  EXPECT_TRUE((*engine)->isGraphRunning());
}

// Records that change the layout, media and calls from another thread all
// at once; then shutdown while the records and media still arrive: no
// crash, no hang.
TEST_F(StatusRig, ShutdownWhileStatusAndMediaArrive) {
  startEngine();
  std::atomic<bool> announcing{true}, calling{true};
  std::thread announcer([&] {
    for (int i = 0; announcing; ++i) {
      Heralda r = status(i % 4, group);
      r.bulgelensMaskWidth = 32 + i % 64;
      sender->announce(r);
      std::this_thread::sleep_for(15ms);
    }
  });
  std::thread caller([&] {
    for (int i = 0; calling; ++i) {
      (*engine)->setStart(i % 2 == 0);
      (*engine)->computeVideoWindow();
      (*engine)->getPointerReceiverFrameRate();
      std::this_thread::sleep_for(3ms);
    }
  });
  ASSERT_TRUE(waitFor([&] { return (*engine)->getNumBuilds() >= 4; }));
  calling = false;
  caller.join();
  engine->shutdown();
  announcing = false;
  announcer.join();
}

}  // namespace
