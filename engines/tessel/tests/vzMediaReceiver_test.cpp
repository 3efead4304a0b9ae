// One media receiver against scripted senders in the namespace: what it
// answers before a stream arrives, the graph it builds for each kind of
// stream, the caption from the user data, what it does without its
// filters, and what it answers while it rebuilds.
#include "vzMediaReceiver.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "junk_flood.h"
#include "MediaSampleMessage.h"
#include "MediaTypePreset.h"
#include "message_box.h"
#include "netns_test.h"
#include "rebuild_gate.h"
#include "resident_memory.h"
#include "runtime.h"
#include "stream_sender.h"
#include "temporary_registry.h"
#include "test_group.h"
#include "tessel_testing.h"
#include "vzGraphManager.h"
#include "zemessagesender.h"

namespace {

using tesseltest::StreamSender;
using tesseltest::waitFor;
using Encoding = StreamSender::Encoding;

std::string text(const koString& s) { return s.c_str() ? s.c_str() : ""; }

// Opens the protected graph event to the tests.
class ProbedReceiver : public vzMediaReceiver {
 public:
  using vzMediaReceiver::vzMediaReceiver;
  using vzMediaReceiver::onGraphEvent;
};

class MediaReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(tesseltest::registerModules());
    CoInitialize(nullptr);
    started = true;
  }
  void TearDown() override {
    if (receiver) receiver->shutdown();
    receiver = nullptr;
    sender.reset();
    if (started) CoUninitialize();
  }

  void startReceiver() {
    receiver = new ProbedReceiver(&MediaReceiverTest::changed, this);
    ASSERT_TRUE(receiver->initialize(0));
    receiver->setAddress(testGroup());
    ASSERT_TRUE(receiver->start());
  }
  void startSender(Encoding encoding, int resolution = 4) {
    StreamSender::Options options;
    options.group = testGroup();
    options.encoding = encoding;
    options.resolution = resolution;
    sender = std::make_unique<StreamSender>(options);
    ASSERT_TRUE(sender->start()) << sender->error();
  }
  bool waitForRebuilds(int n) {
    return waitFor([&] { return rebuilds >= n; });
  }
  static void changed(vzMediaReceiver*, void* user) { ++static_cast<MediaReceiverTest*>(user)->rebuilds; }

  bool started = false;
  koObjectPtr<ProbedReceiver> receiver;
  std::unique_ptr<StreamSender> sender;
  std::atomic<int> rebuilds{0};
};

TEST_F(MediaReceiverTest, BeforeAStreamArrives_AnswersNothingYet) {
  startReceiver();
  EXPECT_TRUE(receiver->isSocketOpen());
  EXPECT_FALSE(receiver->getValid());
  EXPECT_STREQ(receiver->getErrorMessage().c_str(), nullptr);
  EXPECT_FALSE(receiver->isStreaming());
  EXPECT_TRUE(receiver->getCaption().isEmpty());
  EXPECT_STREQ(receiver->getAddress().c_str(), testGroup().c_str());
  unsigned width = 9, height = 9;
  receiver->getVideoResolution(width, height);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
  EXPECT_EQ(rebuilds, 0);
}

struct StreamCase {
  const char* name;
  Encoding encoding;
  int resolution;       // the sender's
  bool valid;           // what the receiver builds
  unsigned width, height;
  const char* error;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class MediaReceiverStreams : public MediaReceiverTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(MediaReceiverStreams, BuildsTheGraphTheStreamNeeds) {
  const StreamCase& c = GetParam();
  startReceiver();
  startSender(c.encoding, c.resolution);
  ASSERT_TRUE(waitForRebuilds(1)) << "no reconnect request";
  EXPECT_EQ(receiver->getValid(), c.valid);
  EXPECT_STREQ(receiver->getErrorMessage().c_str(), c.error);
  EXPECT_FALSE(receiver->getMediaTypeString().isEmpty());
  unsigned width = 0, height = 0;
  receiver->getVideoResolution(width, height);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  if (c.valid) {
    EXPECT_TRUE(waitFor([&] { return receiver->isStreaming() && receiver->getFrameRate() > 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, MediaReceiverStreams,
    ::testing::Values(
        // Uncompressed: the renderer takes it as it comes.
        StreamCase{"Raw", Encoding::Raw, 4, true, 320, 240, nullptr},
        // Intelligent connect inserts the decoder.
        StreamCase{"MotionJpeg", Encoding::MotionJpeg, 4, true, 320, 240, nullptr},
        // The inserted DV decoder is set to half its size.
        StreamCase{"DvAtHalfSize", Encoding::Dv, 7, true, 360, 240, nullptr},
        // A picture DV's frames hold scaled shows at its own size.
        StreamCase{"DvOfASmallerPicture", Encoding::Dv, 4, true, 320, 240, nullptr},
        // Nothing decodes it: the graph stays unbuilt, with the reason.
        StreamCase{"Undecodable", Encoding::Undecodable, 4, false, 0, 0, vzMediaReceiver::kDecoderNotFound}),
    [](const auto& row) { return std::string(row.param.name); });

// A peer sends whole raw pictures of 2400 x 2400 (17 MB each, a size a
// sender may send) from a process of its own: the stream shows them, and
// once the peer stops the receiver holds little more than the picture it
// shows (before, the six pictures of the replay and every buffer on the way
// stayed).
TEST_F(MediaReceiverTest, LargeRawPictures_GiveTheirMemoryBackOnceTheyStop) {
  constexpr int32_t kSide = 2400;
  constexpr uint32_t kBytes = kSide * 3 * kSide;
  MediaTypePreset preset;
  preset.setVideoFormat(MediaTypePreset::videoRGB24);
  preset.setVideoResolution(MediaTypePreset::res320x240);
  const OwnedMediaType type = lyingPicture(preset.getMediaType(), kSide, kSide, kBytes);
  startReceiver();
  const size_t before = residentBytes();
  const pid_t peer = fork();
  ASSERT_GE(peer, 0);
  if (peer == 0) {  // sends until it is ended, at the latest with the test
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<uint8_t> message = sampleMessage(type.get(), 0, std::vector<uint8_t>(kBytes, 0x40));
    zeMessageSender peerSender(MediaSampleMessage::kStreamId);
    peerSender.setAddress(testGroup().c_str());
    peerSender.setPort(vzMediaReceiver::kPort);
    peerSender.setPacketSize(8192);
    peerSender.setMaximumTransmissionRate(100'000'000);  // what a loaded receiver keeps up with
    if (!peerSender.open()) _exit(1);
    for (uint32_t i = 0;; ++i) {
      std::memcpy(message.data(), &i, sizeof i);  // the sequence
      peerSender.send(reinterpret_cast<const char*>(message.data()), static_cast<uint32_t>(message.size()));
    }
  }
  EXPECT_TRUE(waitFor([&] {
    unsigned width = 0, height = 0;
    receiver->getVideoResolution(width, height);
    return width == kSide && height == kSide && receiver->isStreaming();
  }, std::chrono::seconds(90))) << "the peer's pictures were not shown";
  ::kill(peer, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(peer, &status, 0), peer);
  // The renderer's copy of the picture shown, a message the peer left half
  // sent, and room for what the system and the sanitizers keep (held were
  // fifteen pictures).
  EXPECT_TRUE(waitFor([&] { return residentBytes() < before + 6 * size_t{kBytes}; },
                      std::chrono::seconds(20)))
      << "resident memory grew " << (residentBytes() - before) / 1048576 << " MiB";
}

TEST_F(MediaReceiverTest, ADecodableStreamAfterAnUndecodableOne_IsBuiltAndKeepsTheError) {
  startReceiver();
  startSender(Encoding::Undecodable);
  ASSERT_TRUE(waitForRebuilds(1));
  ASSERT_FALSE(receiver->getValid());
  sender.reset();
  startSender(Encoding::Raw);
  ASSERT_TRUE(waitForRebuilds(2));
  EXPECT_TRUE(receiver->getValid());
  EXPECT_STREQ(receiver->getErrorMessage().c_str(), vzMediaReceiver::kDecoderNotFound);
}

TEST_F(MediaReceiverTest, Caption_IsTheUserDataUpToItsFirstZero) {
  startReceiver();
  startSender(Encoding::Raw);
  ASSERT_TRUE(waitForRebuilds(1));
  const std::string full(64, 'x');
  struct Row {
    const char* what;
    std::string userData;
    std::string caption;
  };
  for (const Row& row : {Row{"text and zeros", std::string("abc\0\0\0\0", 7), "abc"},
                         Row{"64 bytes without a zero", full, full},
                         Row{"a zero first", std::string("\0abc", 4), ""},
                         Row{"no user data", "", ""}}) {
    SCOPED_TRACE(row.what);
    // A sample that carries the new user data must arrive: wait for a change
    // of the caption, then for the expected one to hold.
    sender->setUserData(row.userData);
    EXPECT_TRUE(waitFor([&] { return text(receiver->getCaption()) == row.caption; }));
  }
}

TEST_F(MediaReceiverTest, GraphEventsOtherThanReconnect_ChangeNothing) {
  startReceiver();
  startSender(Encoding::Raw);
  ASSERT_TRUE(waitForRebuilds(1));
  const int before = rebuilds;
  receiver->onGraphEvent(GraphStreamComplete, nullptr, nullptr);
  receiver->onGraphEvent(7, nullptr, nullptr);
  EXPECT_EQ(rebuilds, before);
  EXPECT_TRUE(receiver->getValid());
}

TEST_F(MediaReceiverTest, Detached_NoLaterRebuildShowsTheStream) {
  startReceiver();
  receiver->detach();
  startSender(Encoding::Raw);
  // Samples arrive, their reconnect request is dropped, and so is one more.
  EXPECT_TRUE(waitFor([&] { return receiver->getReceiveRate() > 0; }));
  receiver->onGraphEvent(GraphReconnectRequest, nullptr, nullptr);
  EXPECT_EQ(rebuilds, 0);
  EXPECT_FALSE(receiver->getValid());
}

// A store of its own with only the receiver filter registered: the renderer
// is the one filter missing.
TEST_F(MediaReceiverTest, WithoutTheRenderer_OneBoxNamesItAndInitializeFails) {
  auto store = std::make_unique<TemporaryRegistry>();
  void* influx = dlopen(VZ_INFLUX_MODULE, RTLD_NOW);
  ASSERT_NE(influx, nullptr);
  auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(influx, "DllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);

  std::string shown;
  int boxes = 0;
  auto previous = platform::setMessageBoxHandler([&](std::string_view text, std::string_view caption, auto) {
    shown = text;
    ++boxes;
    EXPECT_EQ(caption, "Error");
    return platform::MessageBoxAnswer::Ok;
  });
  receiver = new ProbedReceiver(&MediaReceiverTest::changed, this);
  EXPECT_FALSE(receiver->initialize(0));
  platform::setMessageBoxHandler(previous);
  store.reset();

  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(shown,
            "The following DirectShow Filter was not found.\n\n\xE3\x83\xBBVideo Renderer\n"
            "\nRun varzel-register to register the plug-ins.");
  EXPECT_FALSE(receiver->isSocketOpen());
  receiver->shutdown();
}

// A rebuild held in the build: the accessors answer and detach returns
// meanwhile; the rebuild then neither starts the graph nor shows the window.
TEST_F(MediaReceiverTest, DuringARebuild_AccessorsAndDetachDoNotWait) {
  tesseltest::RebuildGate gate;
  koObjectPtr<tesseltest::GatedReceiver> gated = new tesseltest::GatedReceiver(&MediaReceiverTest::changed, this, gate);
  ASSERT_TRUE(gated->initialize(0));
  gated->setAddress(testGroup());
  ASSERT_TRUE(gated->start());
  startSender(Encoding::MotionJpeg);
  ASSERT_TRUE(gate.waitForHeld());
  const auto askAndDetach = [&] {
    unsigned width = 9, height = 9;
    gated->getVideoResolution(width, height);
    gated->setVideoSize(200, 150);
    gated->getVideoSize(width, height);
    EXPECT_STREQ(gated->getErrorMessage().c_str(), nullptr);
    EXPECT_TRUE(gated->isSocketOpen());
    gated->detach();
  };
  EXPECT_TRUE(tesseltest::endsWithin(std::chrono::seconds(2), askAndDetach, [&] { gate.open(); }))
      << "the receiver waited for its rebuild";
  gate.open();
  ASSERT_TRUE(waitForRebuilds(1));
  EXPECT_TRUE(gated->getValid());
  EXPECT_FALSE(waitFor([&] { return gated->isStreaming(); }, std::chrono::milliseconds(500)));
  gated->shutdown();
}

}  // namespace
