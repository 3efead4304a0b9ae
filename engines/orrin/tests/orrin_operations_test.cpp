// The operations of OrrinIf on a running engine, reached through its
// skeleton from a stub on the test's own group: what each changes (read
// back, announced, rebuilt), what a remote caller may not change, and the
// stream going on while sources and encoders switch.
#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "OrrinStub.h"
#include "counting_stub.h"
#include "engine_rig.h"
#include "orrin_library.h"
#include "orrin_skeleton.h"
#include "rmilink/rmi_codec.h"
#include "vzGraphManager.h"

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

// The library's engine and skeleton on the test's group, a stub talking to
// it and a listener for its status records.
class Remote : public ::testing::Test {
 protected:
  // Starts the library and puts its engine, its skeleton, a fresh stub and a status listener on
  // this fixture's group, in that order. Any failed ASSERT ends SetUp early, so TearDown must cope
  // with members still unset.
  void SetUp() override {
    // Without the variable the namespace runner sets, every test of the fixture is skipped, not
    // failed, because the multicast groups below need that isolated network.
    if (!std::getenv("VARZEL_NETNS")) GTEST_SKIP() << "needs tools/netns-run";
    ASSERT_TRUE(registerModules());
    useTestRates();
    // Initialization must succeed before orrin::engine() and orrin::skeleton() can be used below.
    ASSERT_TRUE(OrrinInitialize(0));
    engine = orrin::engine();
    // The engine's streams take the group before the skeleton moves there, so the status records,
    // the skeleton and the stub all share one group.
    engine->setAddress(group);
    moveTo(*orrin::skeleton(), group);
    stub = new QuietStub;
    moveTo(*stub, group, 3000);
    ASSERT_TRUE(stub->open());
    // The listener counts status records from here on. Tests compare its count before and after a
    // call to tell whether that call announced.
    status = std::make_unique<StatusListener>(group);
    // The channel answers once both ends stand on the group.
    ASSERT_TRUE(waitFor([&] { return stub->getStart(); }, 10s));
  }
  // The stub is closed and the fixture's engine reference dropped before OrrinShutdown releases
  // the library. The null check covers a SetUp that stopped before the stub existed.
  void TearDown() override {
    if (stub) stub->close();
    stub = nullptr;
    status.reset();
    engine = nullptr;
    // The result is ignored so that a test which already failed still gets the library torn down.
    OrrinShutdown();
  }

  // Takes the engine's error count as the number of builds. Once
  // RebuildingSettersBuildOncePerChange has made every layout fail, each build adds exactly one
  // error. The category and text are only filled because the call needs somewhere to put them.
  int builds() const {
    int count = 0, category = 0;
    koString text;
    engine->getErrorMessage(count, category, text);
    return count;
  }
  // Waits until the skeleton has carried out every call sent before (the
  // query comes after them; the setters that rebuild run after it).
  void sync() {
    // The answer to this query cannot come back before the skeleton has taken in every earlier
    // call. settle then waits, for up to ten seconds, for the work those calls queued.
    stub->getValid();
    orrin::skeleton()->settle(10s);
  }

  // Everything a caller can read of the engine, as one text.
  std::string fingerprint() const {
    // Concatenates every readable value. Adjacent numbers are split by '|' so that, for example, 1
    // followed by 23 cannot read the same as 12 followed by 3. The bool runs have no separator
    // because each of them prints as a single 0 or 1 digit. builds() and checkQuit() come last, so
    // a refused call that still rebuilt or raised quit shows up as a change.
    std::ostringstream o;
    Orrin& e = *engine;
    int a = 0, b = 0;
    // The mask size only comes back through two out-parameters, so it is read before the stream
    // expression and printed as a x b.
    e.getBulgelensMaskSize(a, b);
    o << e.getStart() << e.getVideoTransmissionOn() << e.getAudioTransmissionOn() << e.getFocusTransmissionOn() << '|'
      << e.getAddress().c_str() << '|' << e.getTimeToLive() << '|' << e.getTransmissionCount() << '|'
      << e.getPacketSize() << '|' << e.getVideoSenderMainMaxTransmissionRate() << '|'
      << e.getVideoSenderSubMaxTransmissionRate() << '|' << e.getAudioSenderMaxTransmissionRate() << '|'
      << e.getPointerSenderMaxTransmissionRate() << '|' << e.getStatusSenderMaxTransmissionRate() << '|'
      << e.getVideoSource() << e.getAudioSource() << e.isPlayVideoClip() << '|' << e.getVideoEncoder() << '|'
      << e.getAudioEncoder() << '|' << e.getFocusDisplay() << e.getFocusFrameVisible() << '|'
      << e.getVideoResolution() << '|' << e.getPartialZoomSourceVideoResolution() << '|'
      << e.getPartialZoomOutputVideoResolution() << '|' << e.getBulgelensOutputVideoResolution() << '|'
      << e.getBulgelensMaskType() << '|' << a << 'x' << b << '|' << e.getImageCompoundBaseVideoResolution() << '|'
      << e.getImageCompoundAdditionalVideoResolution() << '|' << e.getImageCompoundMaskType() << '|'
      << e.getImageCompoundBlendingType() << '|' << e.getFocusCoordinate() << e.getDirectVideoModeOn()
      << e.getDVInterleavedModeOn() << e.getCaptionOn() << '|' << e.getCaption().c_str() << '|'
      << e.getVideoWindowPolicy() << e.getKeepVideoAspect() << e.getFitWindowToVideo() << '|'
      << e.getVolumeEvaluationTime() << '|' << builds() << e.checkQuit();
    return o.str();
  }

  const koString group = testGroup();
  // A counted reference to the library's engine, used for direct reads. It is dropped in TearDown
  // before the library shuts down.
  koObjectPtr<Orrin> engine;
  koObjectPtr<QuietStub> stub;
  // Held by pointer so it is built only after the stub opened and is destroyed before
  // OrrinShutdown.
  std::unique_ptr<StatusListener> status;
};

// A freeze a remote control started ends by itself once the remote freeze
// limit ran out (its thaw was lost on the way): the graph runs again.
TEST(RemoteFreeze, EndsByItselfAfterTheLimit) {
  // Uses its own TestEngine, built with the 300 ms freeze limit, and a skeleton made for it,
  // rather than the Remote fixture's library engine.
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  constexpr auto kLimit = 300ms;
  TestEngine engine(kLimit);
  ASSERT_TRUE(engine.start());
  // &*engine yields the raw Orrin that the TestEngine holds. The skeleton must stand on that
  // engine's group before it opens.
  koObjectPtr<OrrinEngineSkel> skeleton(new OrrinEngineSkel(&*engine));
  moveTo(*skeleton, engine.group());
  ASSERT_TRUE(skeleton->open());
  koObjectPtr<QuietStub> stub(new QuietStub);
  moveTo(*stub, engine.group(), 3000);
  ASSERT_TRUE(stub->open());
  // Two conditions must hold before freezing: an answered query shows the channel is up, and the
  // graph must be running because running again is what the test later checks.
  ASSERT_TRUE(waitFor([&] { return stub->getStart() && engine->isGraphRunning(); }, 10s));

  // The clock is read before the freeze is sent, so the time measured is at least as long as the
  // engine stayed frozen. No freeze(false) is ever sent, so only the limit can end the freeze.
  const auto frozen = std::chrono::steady_clock::now();
  stub->freeze(true);
  ASSERT_TRUE(waitFor([&] { return engine->isFrozen(); }, 10s));
  // The thirty-second bound sits far above the 300 ms limit and only guards against a freeze that
  // never ends.
  ASSERT_TRUE(waitFor([&] { return !engine->isFrozen(); }, 30s));
  // At least kLimit since the send shows the thaw did not come before the limit ran out.
  EXPECT_GE(std::chrono::steady_clock::now() - frozen, kLimit);
  // The graph running is awaited separately from the thaw, so the check passes whether it resumes
  // at once or a moment later.
  EXPECT_TRUE(waitFor([&] { return engine->isGraphRunning(); }, 10s));
  stub->close();
  skeleton->close();
}

// One operation through the skeleton: what it must leave behind and
// whether it announces the status record.
struct Effect {
  const char* name;
  // Makes the one remote call under test, plus any pause it needs afterwards.
  std::function<void(OrrinStub&)> call;
  // Checked after sync. It receives the stub for read-backs and the listener's latest record,
  // which non-announcing rows ignore.
  std::function<bool(OrrinStub&, const Heralda&)> holds;
  // When true, a new status record must arrive. When false, no record may arrive within 20 ms
  // after sync.
  bool announces;
};

// The rows run in order on one engine and build on each other. Focus display 3 is what makes the
// later focus transmission and ImageCompound resolution rows hold. Direct video is switched on
// before DV interleaved. Moving a row changes what the rows after it see.
TEST_F(Remote, EachOperationTakesEffect) {
  // The Motion JPEG encoder is found by name because its index depends on the registered encoders.
  // Index 0 is the "<Not Use>" entry, hence ASSERT_GT rather than GE.
  const int mjpeg = [&] {
    for (int i = 0; i < engine->getNumVideoEncoder(); ++i)
      if (engine->getVideoEncoderFriendlyName(i) == "Varzel Motion JPEG Video Encoder") return i;
    return -1;
  }();
  ASSERT_GT(mjpeg, 0);
  const std::vector<Effect> effects = {
      {"setStart off", [](OrrinStub& s) { s.setStart(false); }, [&](OrrinStub& s, const Heralda&) {
         // Stopping must both read back false and halt the graph. The next row starts it again so
         // the remaining rows run on a live graph.
         return !s.getStart() && !engine->isGraphRunning(); }, false},
      {"setStart on", [](OrrinStub& s) { s.setStart(true); }, [&](OrrinStub& s, const Heralda&) {
         return s.getStart() && engine->isGraphRunning(); }, false},
      {"setVideoTransmissionOn", [](OrrinStub& s) { s.setVideoTransmissionOn(false); },
       [](OrrinStub& s, const Heralda&) { return !s.getVideoTransmissionOn(); }, false},
      {"setAudioTransmissionOn", [](OrrinStub& s) { s.setAudioTransmissionOn(false); },
       [](OrrinStub& s, const Heralda&) { return !s.getAudioTransmissionOn(); }, false},
      {"getFocusTransmissionOn is off while the focus display is None", [](OrrinStub& s) { s.setFocusTransmissionOn(true); },
       [](OrrinStub& s, const Heralda&) { return !s.getFocusTransmissionOn(); }, false},
      // The skeleton reopens its channel with the new time to live; a query
      // sent meanwhile would be lost.
      {"setTimeToLive", [](OrrinStub& s) { s.setTimeToLive(3); std::this_thread::sleep_for(100ms); },
       [](OrrinStub& s, const Heralda&) { return s.getTimeToLive() == 3; }, false},
      {"setTransmissionCount", [](OrrinStub& s) { s.setTransmissionCount(2); },
       [](OrrinStub& s, const Heralda&) { return s.getTransmissionCount() == 2; }, false},
      {"setPacketSize", [](OrrinStub& s) { s.setPacketSize(2048); },
       [](OrrinStub& s, const Heralda&) { return s.getPacketSize() == 2048; }, false},
      {"setVideoSenderMainMaxTransmissionRate", [](OrrinStub& s) { s.setVideoSenderMainMaxTransmissionRate(150000000); },
       [](OrrinStub& s, const Heralda&) { return s.getVideoSenderMainMaxTransmissionRate() == 150000000; }, false},
      {"setVideoSenderSubMaxTransmissionRate", [](OrrinStub& s) { s.setVideoSenderSubMaxTransmissionRate(140000000); },
       [](OrrinStub& s, const Heralda&) { return s.getVideoSenderSubMaxTransmissionRate() == 140000000; }, false},
      {"setAudioSenderMaxTransmissionRate", [](OrrinStub& s) { s.setAudioSenderMaxTransmissionRate(130000000); },
       [](OrrinStub& s, const Heralda&) { return s.getAudioSenderMaxTransmissionRate() == 130000000; }, false},
      {"setPointerSenderMaxTransmissionRate", [](OrrinStub& s) { s.setPointerSenderMaxTransmissionRate(120000000); },
       [](OrrinStub& s, const Heralda&) { return s.getPointerSenderMaxTransmissionRate() == 120000000; }, false},
      {"setStatusSenderMaxTransmissionRate", [](OrrinStub& s) { s.setStatusSenderMaxTransmissionRate(2000000); },
       [](OrrinStub& s, const Heralda&) { return s.getStatusSenderMaxTransmissionRate() == 2000000; }, false},
      {"setVideoSource", [](OrrinStub& s) { s.setVideoSource(1); },
       [](OrrinStub& s, const Heralda&) { return s.getVideoSource() == 1 && s.getValid(); }, false},
      {"setVideoEncoder", [&](OrrinStub& s) { s.setVideoEncoder(mjpeg); },
       [&](OrrinStub& s, const Heralda&) { return s.getVideoEncoder() == mjpeg && s.getValid(); }, false},
      {"setAudioEncoder", [](OrrinStub& s) { s.setAudioEncoder(3); },
       [](OrrinStub& s, const Heralda&) { return s.getAudioEncoder() == 3 && s.getValid(); }, false},
      {"setFocusDisplay ImageCompound announces the main resolution", [](OrrinStub& s) { s.setFocusDisplay(3); },
       [](OrrinStub& s, const Heralda& h) {
         // The record must carry the new focus display and the main resolution value this row
         // expects, not just the display.
         return s.getFocusDisplay() == 3 && h.focusDisplay == 3 && h.imageCompoundMainVideoResolution == 4;
       }, true},
      {"getFocusTransmissionOn follows the pointer sender now", [](OrrinStub&) {},
       [](OrrinStub& s, const Heralda&) { return s.getFocusTransmissionOn(); }, false},
      {"setVideoResolution in ImageCompound announces", [](OrrinStub& s) { s.setVideoResolution(3); },
       [](OrrinStub& s, const Heralda& h) { return s.getVideoResolution() == 3 && h.imageCompoundMainVideoResolution == 3; },
       true},
      {"setFocusFrameVisible", [](OrrinStub& s) { s.setFocusFrameVisible(false); },
       [](OrrinStub& s, const Heralda&) { return !s.getFocusFrameVisible() && s.getValid(); }, false},
      {"setPartialZoomSourceVideoResolution", [](OrrinStub& s) { s.setPartialZoomSourceVideoResolution(3); },
       [](OrrinStub& s, const Heralda&) { return s.getPartialZoomSourceVideoResolution() == 3; }, false},
      {"setPartialZoomOutputVideoResolution", [](OrrinStub& s) { s.setPartialZoomOutputVideoResolution(6); },
       [](OrrinStub& s, const Heralda& h) {
         return s.getPartialZoomOutputVideoResolution() == 6 && h.partialZoomOutputVideoResolution == 6;
       }, true},
      {"setBulgelensOutputVideoResolution", [](OrrinStub& s) { s.setBulgelensOutputVideoResolution(2); },
       [](OrrinStub& s, const Heralda& h) {
         return s.getBulgelensOutputVideoResolution() == 2 && h.bulgelensOutputVideoResolution == 2;
       }, true},
      {"setBulgelensMaskType", [](OrrinStub& s) { s.setBulgelensMaskType(1); },
       [](OrrinStub& s, const Heralda& h) { return s.getBulgelensMaskType() == 1 && h.bulgelensMaskType == 1; }, true},
      {"setBulgelensMaskType again announces again", [](OrrinStub& s) { s.setBulgelensMaskType(1); },
       [](OrrinStub&, const Heralda& h) { return h.bulgelensMaskType == 1; }, true},
      {"setBulgelensMaskSize the largest a receiver takes", [](OrrinStub& s) { s.setBulgelensMaskSize(1920, 1200); },
       [](OrrinStub& s, const Heralda& h) {
         // Both values start at zero so a getter that writes nothing fails the check.
         int w = 0, hh = 0;
         s.getBulgelensMaskSize(w, hh);
         // 1920 by 1200 is accepted. RefusedValuesChangeNothing shows that 1921 wide or 1201 high
         // change nothing.
         return w == 1920 && hh == 1200 && h.bulgelensMaskWidth == 1920 && h.bulgelensMaskHeight == 1200;
       },
       true},
      {"setBulgelensMaskSize", [](OrrinStub& s) { s.setBulgelensMaskSize(200, 100); },
       [](OrrinStub& s, const Heralda& h) {
         int w = 0, hh = 0;
         s.getBulgelensMaskSize(w, hh);
         return w == 200 && hh == 100 && h.bulgelensMaskWidth == 200 && h.bulgelensMaskHeight == 100;
       }, true},
      {"setImageCompoundBaseVideoResolution", [](OrrinStub& s) { s.setImageCompoundBaseVideoResolution(1); },
       [](OrrinStub& s, const Heralda&) { return s.getImageCompoundBaseVideoResolution() == 1 && s.getValid(); },
       false},
      {"setImageCompoundAdditionalVideoResolution", [](OrrinStub& s) { s.setImageCompoundAdditionalVideoResolution(3); },
       [](OrrinStub& s, const Heralda&) { return s.getImageCompoundAdditionalVideoResolution() == 3; }, false},
      {"setImageCompoundMaskType Checkers", [](OrrinStub& s) { s.setImageCompoundMaskType(2); },
       [](OrrinStub& s, const Heralda& h) { return s.getImageCompoundMaskType() == 2 && h.imageCompoundMaskType == 2; },
       true},
      {"setImageCompoundBlendingType", [](OrrinStub& s) { s.setImageCompoundBlendingType(1); },
       [](OrrinStub& s, const Heralda& h) {
         return s.getImageCompoundBlendingType() == 1 && h.imageCompoundBlendingType == 1;
       }, true},
      {"setFocusCoordinate", [](OrrinStub& s) { s.setFocusCoordinate(0); },
       [](OrrinStub& s, const Heralda&) { return s.getFocusCoordinate() == 0; }, false},
      {"computeFocusRegion", [](OrrinStub& s) { s.computeFocusRegion(); },
       [](OrrinStub& s, const Heralda&) { return s.getValid(); }, false},
      {"setCaption", [](OrrinStub& s) { s.setCaption("remote words"); },
       [](OrrinStub& s, const Heralda&) { return s.getCaption() == "remote words"; }, false},
      {"setCaptionOn", [](OrrinStub& s) { s.setCaptionOn(false); },
       [](OrrinStub& s, const Heralda&) { return !s.getCaptionOn(); }, false},
      {"setVideoWindowPolicy", [](OrrinStub& s) { s.setVideoWindowPolicy(0); },
       [](OrrinStub& s, const Heralda&) { return s.getVideoWindowPolicy() == 0; }, false},
      {"setKeepVideoAspect", [](OrrinStub& s) { s.setKeepVideoAspect(false); },
       [](OrrinStub& s, const Heralda&) { return !s.getKeepVideoAspect(); }, false},
      {"setFitWindowToVideo", [](OrrinStub& s) { s.setFitWindowToVideo(true); },
       [](OrrinStub& s, const Heralda&) { return s.getFitWindowToVideo(); }, false},
      {"computeVideoWindow without an owner", [](OrrinStub& s) { s.computeVideoWindow(); },
       [](OrrinStub& s, const Heralda&) { return s.getValid(); }, false},
      {"setVolumeEvaluationTime", [](OrrinStub& s) { s.setVolumeEvaluationTime(100); },
       [](OrrinStub& s, const Heralda&) { return s.getVolumeEvaluationTime() == 100; }, false},
      {"setDirectVideoModeOn", [](OrrinStub& s) { s.setDirectVideoModeOn(true); },
       [](OrrinStub& s, const Heralda& h) { return s.getDirectVideoModeOn() && h.directVideoModeOn == 1 && s.getValid(); },
       true},
      {"setDVInterleavedModeOn", [](OrrinStub& s) { s.setDVInterleavedModeOn(true); },
       [](OrrinStub& s, const Heralda& h) {
         // The setting reads back on and is announced, while isValidDVInterleavedMode reports the
         // layout itself as not valid here.
         return s.getDVInterleavedModeOn() && h.dvInterleavedModeOn == 1 && !s.isValidDVInterleavedMode();
       }, true},
      {"setDVInterleavedModeOn off", [](OrrinStub& s) { s.setDVInterleavedModeOn(false); },
       [](OrrinStub& s, const Heralda& h) { return !s.getDVInterleavedModeOn() && h.dvInterleavedModeOn == 0; }, true},
  };
  // Each row notes the record count, makes its call and syncs. It then either waits for a record
  // past that count, or gives a stray record 20 ms to appear and requires the count unchanged.
  // Finally it checks holds against the latest record.
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.name);
    const int before = status->count();
    e.call(*stub);
    sync();
    if (e.announces) {
      // ASSERT stops at the first missing record, since last() would otherwise hand the next
      // checks an older record.
      ASSERT_TRUE(status->waitBeyond(before));
    } else {
      std::this_thread::sleep_for(20ms);
      EXPECT_EQ(status->count(), before);
    }
    EXPECT_TRUE(e.holds(*stub, status->last()));
  }
}

// The lists and their names, read remotely; then a remote quit, which only
// raises the flag the host polls.
TEST_F(Remote, ListsNamesAndQuit) {
  // The lists hold what registerModules registered: two video sources and one audio source.
  EXPECT_EQ(stub->getNumVideoSources(), 2);
  EXPECT_EQ(stub->getVideoSourceFriendlyName(0), "Still Picture");
  EXPECT_EQ(stub->getVideoSourceFriendlyName(1), "Digital Clock");
  // An index past either end returns this fixed text rather than failing, and -1 does the same.
  EXPECT_EQ(stub->getVideoSourceFriendlyName(2), "#Index out-of-bounds#");
  EXPECT_EQ(stub->getVideoSourceFriendlyName(-1), "#Index out-of-bounds#");
  EXPECT_EQ(stub->getNumAudioSources(), 1);
  EXPECT_EQ(stub->getAudioSourceFriendlyName(0), "Test Tone");
  EXPECT_EQ(stub->getNumVideoSourcePropertyPages(), 1);
  EXPECT_EQ(stub->getVideoSourcePropertyPageName(0), "Source Property Page");
  EXPECT_EQ(stub->getVideoSourcePropertyPageName(1), "#Index out-of-bounds#");
  EXPECT_EQ(stub->getNumAudioSourcePropertyPages(), 1);
  // Index 0 of both encoder lists is the empty entry.
  EXPECT_EQ(stub->getVideoEncoderFriendlyName(0), "<Not Use>");
  EXPECT_EQ(stub->getAudioEncoderFriendlyName(0), "<Not Use>");
  // The count itself is past the end, so valid indices run from 0 to count − 1.
  EXPECT_EQ(stub->getVideoEncoderFriendlyName(stub->getNumVideoEncoder()), "#Index out-of-bounds#");
  EXPECT_EQ(stub->getAudioEncoderFriendlyName(99), "#Index out-of-bounds#");
  // The empty entry has priority 0, and a negative index also gives 0.
  EXPECT_EQ(stub->getVideoEncoderPriority(0), 0);
  EXPECT_EQ(stub->getVideoEncoderPriority(1), 1);
  EXPECT_EQ(stub->getAudioEncoderPriority(-3), 0);
  // Each call makes a new group address, and the test only requires it to be multicast.
  const koString v4 = stub->createIPv4Address();
  EXPECT_TRUE(rmilink::isMulticastAddress(v4)) << v4.c_str();
  const koString v6 = stub->createIPv6Address();
  EXPECT_TRUE(rmilink::isMulticastAddress(v6)) << v6.c_str();

  // The flag starts lowered. quit() only raises it, and the host is the one that reads it.
  EXPECT_FALSE(engine->checkQuit());
  stub->quit();
  EXPECT_TRUE(waitFor([&] { return engine->checkQuit(); }, 3s));
  // The engine still answers after quit, showing the quit stopped nothing.
  EXPECT_TRUE(stub->getValid());  // nothing else happened
}

// Rates from 400 Mbit/s up to the unpaced 4294967295 reach their senders, the
// int carrying the unsigned rate (4294967295 is -1), and reads back unchanged.
TEST_F(Remote, EveryRateUpToTheUnpacedReachesItsSender) {
  // Pairs one sender's rate setter with its getter, so each rate below passes through all five.
  struct Stream {
    std::function<void(OrrinStub&, int)> set;
    std::function<int(OrrinStub&)> get;
  };
  const Stream streams[] = {
      {[](OrrinStub& s, int v) { s.setVideoSenderMainMaxTransmissionRate(v); },
       [](OrrinStub& s) { return s.getVideoSenderMainMaxTransmissionRate(); }},
      {[](OrrinStub& s, int v) { s.setVideoSenderSubMaxTransmissionRate(v); },
       [](OrrinStub& s) { return s.getVideoSenderSubMaxTransmissionRate(); }},
      {[](OrrinStub& s, int v) { s.setAudioSenderMaxTransmissionRate(v); },
       [](OrrinStub& s) { return s.getAudioSenderMaxTransmissionRate(); }},
      {[](OrrinStub& s, int v) { s.setPointerSenderMaxTransmissionRate(v); },
       [](OrrinStub& s) { return s.getPointerSenderMaxTransmissionRate(); }},
      {[](OrrinStub& s, int v) { s.setStatusSenderMaxTransmissionRate(v); },
       [](OrrinStub& s) { return s.getStatusSenderMaxTransmissionRate(); }},
  };
  // Rates above INT_MAX travel as negative ints and must come back with the same bits. For
  // example, 3'000'000'000u becomes −1294967296, 0x80000000u becomes −2147483648, and 0xFFFFFFFFu
  // becomes −1.
  for (const uint32_t rate : {400'000'000u, 1u << 30, 2'000'000'000u, 0x80000000u, 3'000'000'000u,
                              0xFFFFFFFEu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(rate);
    for (const Stream& stream : streams) {
      // From C++20 this conversion is modular, so casting back to uint32_t on read-back recovers
      // the rate exactly.
      stream.set(*stub, static_cast<int>(rate));
      // The read-back waits until the skeleton has carried out the setter.
      sync();
      EXPECT_EQ(static_cast<uint32_t>(stream.get(*stub)), rate);
    }
  }
}

// Out-of-range values from a remote caller change nothing at all.
TEST_F(Remote, RefusedValuesChangeNothing) {
  // Each row goes out of its range by one step or more, or is a call a remote caller may not make.
  // The two file rows also require the call itself to report failure.
  const std::pair<const char*, std::function<void(OrrinStub&)>> refused[] = {
      {"time to live 256", [](OrrinStub& s) { s.setTimeToLive(256); }},
      {"transmission count 0", [](OrrinStub& s) { s.setTransmissionCount(0); }},
      {"transmission count 17", [](OrrinStub& s) { s.setTransmissionCount(17); }},
      {"packet size 127", [](OrrinStub& s) { s.setPacketSize(127); }},
      {"packet size 8193", [](OrrinStub& s) { s.setPacketSize(8193); }},
      {"main rate 1023", [](OrrinStub& s) { s.setVideoSenderMainMaxTransmissionRate(1023); }},
      {"sub rate 1", [](OrrinStub& s) { s.setVideoSenderSubMaxTransmissionRate(1); }},
      {"pointer rate 0", [](OrrinStub& s) { s.setPointerSenderMaxTransmissionRate(0); }},
      {"status rate 0", [](OrrinStub& s) { s.setStatusSenderMaxTransmissionRate(0); }},
      {"video source -1", [](OrrinStub& s) { s.setVideoSource(-1); }},
      {"video source past the list", [](OrrinStub& s) { s.setVideoSource(2); }},
      {"audio source past the list", [](OrrinStub& s) { s.setAudioSource(1); }},
      {"video encoder past the list", [](OrrinStub& s) { s.setVideoEncoder(99); }},
      {"audio encoder -1", [](OrrinStub& s) { s.setAudioEncoder(-1); }},
      {"focus display 7", [](OrrinStub& s) { s.setFocusDisplay(7); }},
      {"focus display -1", [](OrrinStub& s) { s.setFocusDisplay(-1); }},
      {"video resolution 17", [](OrrinStub& s) { s.setVideoResolution(17); }},
      {"partial zoom source -1", [](OrrinStub& s) { s.setPartialZoomSourceVideoResolution(-1); }},
      {"partial zoom output 17", [](OrrinStub& s) { s.setPartialZoomOutputVideoResolution(17); }},
      {"bulgelens output -2", [](OrrinStub& s) { s.setBulgelensOutputVideoResolution(-2); }},
      {"bulgelens output Through", [](OrrinStub& s) { s.setBulgelensOutputVideoResolution(16); }},
      {"bulgelens mask 3", [](OrrinStub& s) { s.setBulgelensMaskType(3); }},
      {"bulgelens mask Checkers", [](OrrinStub& s) { s.setBulgelensMaskType(2); }},
      {"bulgelens mask size 0", [](OrrinStub& s) { s.setBulgelensMaskSize(0, 100); }},
      {"bulgelens mask wider than a receiver's", [](OrrinStub& s) { s.setBulgelensMaskSize(1921, 100); }},
      {"bulgelens mask higher than a receiver's", [](OrrinStub& s) { s.setBulgelensMaskSize(100, 1201); }},
      {"bulgelens mask size huge", [](OrrinStub& s) { s.setBulgelensMaskSize(100, 100000); }},
      {"image compound base 99", [](OrrinStub& s) { s.setImageCompoundBaseVideoResolution(99); }},
      {"image compound additional -1", [](OrrinStub& s) { s.setImageCompoundAdditionalVideoResolution(-1); }},
      {"image compound mask -1", [](OrrinStub& s) { s.setImageCompoundMaskType(-1); }},
      {"blending 2", [](OrrinStub& s) { s.setImageCompoundBlendingType(2); }},
      {"focus coordinate 2", [](OrrinStub& s) { s.setFocusCoordinate(2); }},
      {"window policy 5", [](OrrinStub& s) { s.setVideoWindowPolicy(5); }},
      {"evaluation time 0", [](OrrinStub& s) { s.setVolumeEvaluationTime(0); }},
      {"evaluation time negative", [](OrrinStub& s) { s.setVolumeEvaluationTime(-20); }},
      {"address of a host", [](OrrinStub& s) { s.setAddress("198.18.0.1"); }},
      {"address that is no address", [](OrrinStub& s) { s.setAddress("group; rm -rf /"); }},
      {"empty address", [](OrrinStub& s) { s.setAddress(""); }},
      {"a property page shown remotely", [](OrrinStub& s) { s.showVideoSourcePropertyPage(0x1234, 0); }},
      {"an audio page shown remotely", [](OrrinStub& s) { s.showAudioSourcePropertyPage(0, 0); }},
      {"a clip that is a folder", [](OrrinStub& s) { EXPECT_FALSE(s.playVideoClip("/tmp")); }},
      {"a sound file that does not exist", [](OrrinStub& s) { EXPECT_FALSE(s.playSoundFile("/no/such.wav")); }},
  };
  // Taken once for the whole list: no row may announce a record.
  const int before = status->count();
  for (const auto& [what, call] : refused) {
    SCOPED_TRACE(what);
    // Each row is checked against the state just before its own call, so one row's change cannot
    // hide behind another's.
    const std::string was = fingerprint();
    call(*stub);
    sync();
    EXPECT_EQ(fingerprint(), was);
  }
  // Gives any late record 20 ms to arrive before the count is compared.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(status->count(), before);  // nothing announced either
}

// Rebuilding setters through the skeleton: each new value builds once, an
// unchanged value and the other setters never. (The layout fails here on
// purpose: DV interleaved mode without a DV camcorder counts every build.)
TEST_F(Remote, RebuildingSettersBuildOncePerChange) {
  // With direct video on, DV interleaved mode leaves no valid layout, so from here on every build
  // fails and adds one error.
  stub->setDirectVideoModeOn(true);
  stub->setDVInterleavedModeOn(true);
  sync();
  // This count of 1 is the baseline: from here on each failed build adds one error.
  ASSERT_EQ(builds(), 1);
  // Flips between sources 0 and 1, so the first row changes the source and the second repeats the
  // same value.
  const int other = 1 - stub->getVideoSource();
  // Each row's number is how many builds that one call must add. Setting the same value, the
  // partial zoom output, the mask size, start/stop and the same address add none. While frozen,
  // the focus display and the source are only stored, and the thaw builds once for both.
  const std::pair<std::function<void(OrrinStub&)>, int> rows[] = {
      {[&](OrrinStub& s) { s.setVideoSource(other); }, 1},
      {[&](OrrinStub& s) { s.setVideoSource(other); }, 0},
      {[](OrrinStub& s) { s.setVideoEncoder(2); }, 1},
      {[](OrrinStub& s) { s.setAudioEncoder(1); }, 1},
      {[](OrrinStub& s) { s.setFocusDisplay(1); }, 1},
      {[](OrrinStub& s) { s.setFocusDisplay(1); }, 0},
      {[](OrrinStub& s) { s.setFocusFrameVisible(false); }, 1},
      {[](OrrinStub& s) { s.setVideoResolution(4); }, 1},
      {[](OrrinStub& s) { s.setPartialZoomSourceVideoResolution(16); }, 1},
      {[](OrrinStub& s) { s.setImageCompoundBaseVideoResolution(3); }, 1},
      {[](OrrinStub& s) { s.setImageCompoundAdditionalVideoResolution(2); }, 1},
      {[](OrrinStub& s) { s.setPartialZoomOutputVideoResolution(3); }, 0},
      {[](OrrinStub& s) { s.setBulgelensMaskSize(10, 10); }, 0},
      {[](OrrinStub& s) { s.setStart(false); }, 0},
      {[](OrrinStub& s) { s.setStart(true); }, 0},
      {[](OrrinStub& s) { s.setAddress(s.getAddress()); }, 0},
      {[](OrrinStub& s) { s.freeze(true); }, 0},
      {[](OrrinStub& s) { s.setFocusDisplay(2); }, 0},  // frozen: stored only
      {[&](OrrinStub& s) { s.setVideoSource(1 - other); }, 0},
      {[](OrrinStub& s) { s.freeze(false); }, 1},  // one build for both
  };
  // The running total starts from the current count and each row's expected increase is added to
  // it.
  int expected = builds();
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    rows[i].first(*stub);
    sync();
    expected += rows[i].second;
    EXPECT_EQ(builds(), expected);
  }
  // The values stored during the freeze took effect at the thaw.
  EXPECT_EQ(stub->getFocusDisplay(), 2);
  EXPECT_EQ(stub->getVideoSource(), 1 - other);
}

// The status announces audio while an audio path is built: the test tone
// selected, not the DV layout, whose stream carries its own sound (a machine
// without a sound card, whose audio source list is empty, is the by-hand
// system scenario's).
TEST_F(Remote, StatusAnnouncesAudioOnlyWithAnAudioPath) {
  // The first row needs the test tone at index 0.
  ASSERT_GE(stub->getNumAudioSources(), 1) << "the test tone is registered";
  const struct {
    const char* what;
    std::function<void(OrrinStub&)> call;
    bool audio;
  } rows[] = {
      {"the test tone", [](OrrinStub& s) { s.setAudioSource(0); }, true},
      {"DV interleaved",
       [](OrrinStub& s) {
         s.setDirectVideoModeOn(true);
         s.setDVInterleavedModeOn(true);
       },
       false},
      {"direct video", [](OrrinStub& s) { s.setDVInterleavedModeOn(false); }, true},
  };
  // Rows run in order: DV interleaved is entered after the tone was selected, and the last row
  // leaves DV interleaved while direct video stays on.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.call(*stub);
    // Records sent before may still be on their way: the next one tells.
    EXPECT_TRUE(waitFor(
        [&] {
          // sendStatus forces a fresh record. The waits retry for up to five seconds until one
          // reports the expected audio state, since earlier records may still arrive in between.
          const int seen = status->count();
          engine->sendStatus();
          return status->waitBeyond(seen, 500ms) && (status->last().audioOn != 0) == row.audio;
        },
        5s));
  }
}

// A remote move of the group: the record leaves on the old group carrying
// the new one; the streams, the status and the skeleton (with the stub
// after it) move on.
TEST_F(Remote, AddressMovesEverythingAfterTheAnnouncement) {
  // A second group, with a listener and a main video probe already there before the move.
  const koString to = testGroup(1);
  StatusListener there(to);
  Probe moved(to, MainVideo);
  moveTo(*stub, group, 300);  // a query lost while the channel reopens is asked again soon
  const int before = status->count();
  // The move's record goes out on the old group, where this fixture's listener still is.
  stub->setAddress(to);
  ASSERT_TRUE(status->waitBeyond(before));
  // That record already names the new group.
  EXPECT_EQ(status->last().multicastAddress, to);
  // The skeleton and the stub followed (a query lost while the channel
  // reopens is asked again).
  EXPECT_TRUE(waitFor([&] { return stub->getAddress() == to; }, 5s));
  // Main video arrives on the new group.
  EXPECT_TRUE(moved.waitForStream());
  // setBulgelensMaskType announces (see EachOperationTakesEffect), so a record heard on the new
  // group shows the status sender moved.
  const int heard = there.count();
  stub->setBulgelensMaskType(1);
  EXPECT_TRUE(there.waitBeyond(heard));
}

TEST_F(Remote, ClipPlayedToItsEndReturnsToTheLiveSource) {
  // An empty path means no clip could be made, so the test stops there.
  const std::string clip = shortClip(0.5);
  ASSERT_FALSE(clip.empty());
  EXPECT_TRUE(stub->playVideoClip(clip.c_str()));
  EXPECT_TRUE(stub->isPlayVideoClip());
  // A sound file is refused while a clip plays, even though the file exists.
  EXPECT_FALSE(stub->playSoundFile(clip.c_str()));  // not while a clip plays
  // After the clip ends, the engine goes back to the live source without any further call.
  EXPECT_TRUE(waitFor([&] { return !stub->isPlayVideoClip(); }, 5s));
  EXPECT_TRUE(stub->getValid());
}

// The receiving side as a receiver engine has it: Influx in a graph that
// asks to be reconnected whenever the received media type changes.
class ReconnectingReceiver {
 public:
  // The graph reports its events to onEvent with this object as the user pointer, so the receiver
  // must outlive the graph's events.
  ReconnectingReceiver(const koString& group, unsigned short port)
      : _graph(new vzGraphManager(&ReconnectingReceiver::onEvent, this, nullptr, nullptr)),
        _influx(new vzInfluxFilter("Receiver")) {
    _graph->initialize(false);
    _influx->setAddress(group);
    _influx->setPort(port);
    // Makes the filter ask the graph to be reconnected each time the received media type changes.
    // onEvent counts those requests.
    _influx->setEnableConnectReceiveMediaType(true);
    _graph->addFilter(_influx);
  }
  // Filters are removed before the graph shuts down.
  ~ReconnectingReceiver() {
    _graph->removeAllFilters();
    _graph->shutdown();
  }
  int reconnects() const { return _reconnects; }
  // An empty koString gives "" rather than being passed to c_str().
  std::string mediaType() const {
    const koString& text = _influx->getMediaTypeString();
    return text.isEmpty() ? "" : text.c_str();
  }

 private:
  // The user pointer is the this given in the constructor. Only reconnect requests are counted.
  // The counter is atomic because the callback writes it while the test thread reads it.
  static void onEvent(int kind, void*, void*, void* user) {
    if (kind == GraphReconnectRequest) ++static_cast<ReconnectingReceiver*>(user)->_reconnects;
  }
  koObjectPtr<vzGraphManager> _graph;
  koObjectPtr<vzInfluxFilter> _influx;
  std::atomic<int> _reconnects{0};
};

TEST_F(Remote, SwitchingSourcesAndEncodersKeepsTheStreamGoing) {
  ReconnectingReceiver receiver(group, MainVideo);
  // The first reconnect comes once the first stream arrives. Before that the media type is not
  // known.
  ASSERT_TRUE(waitFor([&] { return receiver.reconnects() >= 1; }, 5s));
  // With encoder 0, the empty entry, the source goes out uncompressed as RGB.
  EXPECT_NE(receiver.mediaType().find("RGB 320x240"), std::string::npos) << receiver.mediaType();

  int mjpeg = -1;
  for (int i = 0; i < stub->getNumVideoEncoder(); ++i)
    if (stub->getVideoEncoderFriendlyName(i) == "Varzel Motion JPEG Video Encoder") mjpeg = i;
  ASSERT_GT(mjpeg, 0);
  // Each switch is judged by reconnects counted after its own baseline.
  int seen = receiver.reconnects();
  stub->setVideoEncoder(mjpeg);
  EXPECT_TRUE(waitFor([&] { return receiver.reconnects() > seen; }, 5s));
  EXPECT_NE(receiver.mediaType().find("MJPG"), std::string::npos) << receiver.mediaType();

  seen = receiver.reconnects();
  stub->setVideoEncoder(0);
  stub->setVideoSource(1);  // the clock, uncompressed again
  EXPECT_TRUE(waitFor([&] { return receiver.reconnects() > seen; }, 5s));
  EXPECT_TRUE(waitFor([&] { return receiver.mediaType().find("RGB") != std::string::npos; }, 5s))
      << receiver.mediaType();
  EXPECT_TRUE(stub->getValid());
}

// An engine (not started) whose calls of one name wait at a gate until the
// test lets it go: a call that takes as long as the test wants.
class GatedOrrin : public Orrin {
 public:
  // Only calls whose name equals gated wait. All other calls pass straight through to Orrin.
  explicit GatedOrrin(std::string gated) : _gated(std::move(gated)) {}
  // Waits until the gated call is held; false after ten seconds.
  bool waitForArrival() { return _arrival.wait_for(10s) == std::future_status::ready; }
  // Releases the held call. Calling it a second time would make set_value throw std::future_error.
  void letGo() { _open.set_value(); }

  // Each override sends its call through pass under its own name, so any one of the three can be
  // held.
  void computeVideoWindow() override { pass("computeVideoWindow", [this] { Orrin::computeVideoWindow(); }); }
  void computeFocusRegion() override { pass("computeFocusRegion", [this] { Orrin::computeFocusRegion(); }); }
  void setFocusDisplay(int value) override { pass("setFocusDisplay", [&] { Orrin::setFocusDisplay(value); }); }

 private:
  // The gated call announces that it arrived, then blocks until letGo. A second gated call would
  // set _arrived twice and throw, so each GatedOrrin holds one call only.
  void pass(const char* name, const std::function<void()>& call) {
    if (_gated == name) {
      _arrived.set_value();
      _opened.wait();
    }
    call();
  }
  std::string _gated;
  // _arrived reports that the gated call came in, and _open is fulfilled by letGo.
  std::promise<void> _arrived, _open;
  std::future<void> _arrival = _arrived.get_future();
  // Shared, so waiting on it does not use it up.
  std::shared_future<void> _opened = _open.get_future().share();
};

// Each call that may wait long (for a graph change in progress, or one of
// its own) held up at the engine: the skeleton's channel answers a query
// and a quick setter meanwhile, and the held call goes on once let go.
TEST(RemoteWhileACallWaits, QueriesAreAnswered) {
  SKIP_OUTSIDE_NETNS();
  const struct {
    const char* name;
    std::function<void(OrrinStub&)> call;
  } cases[] = {{"computeVideoWindow", [](OrrinStub& s) { s.computeVideoWindow(); }},
               {"computeFocusRegion", [](OrrinStub& s) { s.computeFocusRegion(); }},
               {"setFocusDisplay", [](OrrinStub& s) { s.setFocusDisplay(flat::FocusDisplayPartialZoom); }}};
  const koString group = testGroup();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine and skeleton for each case, because their promises can be fulfilled only
    // once.
    koObjectPtr<GatedOrrin> engine(new GatedOrrin(c.name));
    koObjectPtr<OrrinEngineSkel> skeleton(new OrrinEngineSkel(engine.get()));
    moveTo(*skeleton, group);
    ASSERT_TRUE(skeleton->open());
    // The counting stub tracks how many queries got no answer.
    koObjectPtr<CountingStub<OrrinStub>> stub(new CountingStub<OrrinStub>);
    moveTo(*stub, group, 3000);
    ASSERT_TRUE(stub->open());
    // The channel answers once both ends stand on the group.
    ASSERT_TRUE(waitFor(
        [&] {
          // Repeats a set-and-read until the read comes back true, which shows the channel works
          // in both directions.
          stub->setKeepVideoAspect(true);
          return stub->getKeepVideoAspect();
        },
        10s));
    // Queries lost while the channel was coming up are the baseline, not a failure.
    const int lost = stub->unanswered();

    // The skeleton passes this call to the engine, which holds it at the gate.
    c.call(*stub);
    EXPECT_TRUE(engine->waitForArrival());
    // A quick setter and a query, sent while the gated call is held, must both be carried out and
    // answered.
    stub->setKeepVideoAspect(false);
    EXPECT_FALSE(stub->getKeepVideoAspect());
    EXPECT_EQ(stub->unanswered(), lost);

    // Once released, the held call finishes, and settle waits up to ten seconds for it.
    engine->letGo();
    EXPECT_TRUE(skeleton->settle(10s));
    stub->close();
    skeleton->close();
    // stopWork comes after both ends closed, before the next case builds a new skeleton on the
    // same group.
    skeleton->stopWork();
  }
}

}  // namespace
