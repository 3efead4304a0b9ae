// Outflux's sender core to Influx's receiver core over a group of the test's
// own, inside the network namespace.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "fake_media_sample.h"
#include "netns_test.h"
#include "buffer_sample.h"
#include "influx_receiver.h"
#include "junk_flood.h"
#include "log_capture.h"
#include "memory_stream.h"
#include "no_com.h"
#include "com_ptr.h"
#include "outflux_sender.h"
#include "resident_memory.h"
#include "test_receiver.h"
#include "zefmtdata.h"
#include "zemessagesender.h"
#include "zepacketizer.h"
#include "zeoutputbytestream.h"

namespace {

using TestSender = NoCom<OutfluxSender>;

// A group and port of the running test's own.
std::pair<std::string, unsigned short> testEndpoint() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const size_t h = std::hash<std::string>()(std::string(info->test_suite_name()) + "." + info->name());
  return {"239.77." + std::to_string(h % 250) + "." + std::to_string(h / 250 % 250),
          static_cast<unsigned short>(20000 + h % 20000)};
}

MediaTypePreset videoPreset(int resolution, int format = MediaTypePreset::videoRGB24) {
  MediaTypePreset p;
  p.setVideoFormat(format);
  p.setVideoResolution(resolution);
  return p;
}

class Loopback : public ::testing::Test {
 protected:
  TestSender tx;
  TestReceiver rx;
  // Compressed: samples of a few bytes are whole (an uncompressed type
  // settles only on whole pictures).
  MediaTypePreset type = videoPreset(MediaTypePreset::resSQCIF, MediaTypePreset::videoMJPEG);
  FakeMediaSample sample;
  std::string group;
  unsigned short port = 0;

  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    std::tie(group, port) = testEndpoint();
    tx.setAddress(group.c_str());
    tx.setPort(port);
    rx.setAddress(group.c_str());
    rx.setPort(port);
    tx.setInputType(&type.getMediaType());
    sample.data = {1, 2, 3, 4};
    sample.timeResult = S_OK;
    sample.start = 1000;
    sample.stop = 2000;
  }

  // Complete messages the transport handed to the filter (lost ones not counted).
  unsigned received() {
    unsigned frames = 0, overflow = 0;
    rx.getNumReceivedFrames(&frames);
    rx.getNumOverflowFrames(&overflow);
    return frames + overflow + rx.getNumRejectedFrames();
  }

  // Sends n samples one at a time, each once the one before has arrived (the
  // group socket's receive buffer is small: a burst may overflow it on a
  // loaded machine). The transport counts a message before the filter has
  // taken it: what the filter does with the last one is awaited by the caller.
  void send(int n) {
    for (int i = 0; i < n; ++i) {
      const unsigned before = received();
      tx.render(&sample);
      sample.start += 1000;
      sample.stop += 1000;
      ASSERT_TRUE(eventually([&] { return received() > before; })) << "sample " << i << " did not arrive";
    }
  }

  // Settles the sender's type on `samples` of it and connects the pin with
  // it; those samples are replayed.
  void settleAndConnect(int samples = 6) {
    send(samples);
    ASSERT_TRUE(eventually([&] { return rx.reconnects.load() == 1; })) << "the type waits for more samples";
    OwnedMediaType offered;
    ASSERT_EQ(rx.offeredType(&offered), S_OK);
    ASSERT_TRUE(OwnedMediaType::equal(offered.get(), type.getMediaType()));
    rx.connected = true;
    rx.onConnected();
    rx.onRun();
    tx.onRun();
    for (int i = 0; i < samples; ++i) {
      BufferSample out(sample.data.size());
      ASSERT_EQ(rx.deliver(&out), S_OK);
    }
    BufferSample out(100);
    ASSERT_EQ(rx.deliver(&out), S_FALSE);  // replay ends
  }
};

TEST_F(Loopback, TypeSettlesOnTheSixthSampleAndReplaysWithoutTimes) {
  send(5);
  EXPECT_EQ(rx.reconnects.load(), 0);
  OwnedMediaType offered;
  EXPECT_EQ(rx.offeredType(&offered), E_UNEXPECTED);  // nothing settled yet
  send(1);
  ASSERT_TRUE(eventually([&] { return rx.reconnects.load() == 1; }));
  char text[1024];
  rx.getMediaTypeString(text);
  EXPECT_STREQ(text, "MajorType:MEDIATYPE_Video\nSubType:MEDIASUBTYPE_MJPG\nFormat:MJPG 128x96, 24 bits");
  ASSERT_EQ(rx.offeredType(&offered), S_OK);
  rx.connected = true;
  rx.onConnected();
  rx.setTimeStampMode(timeStampStream);
  for (int i = 0; i < 6; ++i) {
    BufferSample out(100);
    ASSERT_EQ(rx.deliver(&out), S_OK);
    EXPECT_EQ(out.length, 4);
    EXPECT_FALSE(out.start.has_value()) << "replayed samples carry no times";
  }
}

struct LiveCase {
  const char* what;
  HRESULT timeResult;
  HRESULT mediaTimeResult;
  int mode;
  bool hasStart, hasStop, hasMedia;
};

class LoopbackLive : public Loopback, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LoopbackLive, SamplesTimesFlagsAndUserDataArrive) {
  const LiveCase& c = GetParam();
  settleAndConnect();
  rx.setTimeStampMode(c.mode);
  const BYTE user[] = "caption";
  tx.setUserData(user, sizeof user);
  sample.timeResult = c.timeResult;
  sample.mediaTimeResult = c.mediaTimeResult;
  sample.mediaStart = 5;
  sample.mediaStop = 6;
  sample.sync = true;
  sample.preroll = true;
  sample.data = {9, 8, 7};
  const REFERENCE_TIME start = sample.start;
  send(1);
  BufferSample out(100);
  ASSERT_EQ(rx.deliver(&out), S_OK) << c.what;
  ASSERT_EQ(out.length, 3);
  EXPECT_EQ(out.bytes[0], 9);
  EXPECT_TRUE(out.sync);
  EXPECT_TRUE(out.preroll);
  EXPECT_FALSE(out.discontinuity);
  EXPECT_EQ(out.start.has_value(), c.hasStart) << c.what;
  EXPECT_EQ(out.stop.has_value(), c.hasStop) << c.what;
  EXPECT_EQ(out.mediaStart.has_value(), c.hasMedia) << c.what;
  if (c.mode == timeStampStream && c.hasStart) {
    EXPECT_EQ(*out.start, start);
  }
  if (c.mode == timeStampAbsolute) {
    LONGLONG clock = 0;
    rx.getAbsoluteTime(&clock);
    EXPECT_EQ(*out.start, clock);
    EXPECT_GT(clock, 13000000000000000LL);  // after 2011, in 100 ns since 1970
  }
  BYTE got[64];
  unsigned length = 0;
  rx.getUserData(got, &length);
  ASSERT_EQ(length, sizeof user);
  EXPECT_STREQ(reinterpret_cast<char*>(got), "caption");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoopbackLive,
    ::testing::Values(LiveCase{"stream times", S_OK, S_OK, timeStampStream, true, true, true},
                      LiveCase{"start only", VFW_S_NO_STOP_TIME, S_OK, timeStampStream, true, false, true},
                      LiveCase{"no times", VFW_E_SAMPLE_TIME_NOT_SET, VFW_E_MEDIA_TIME_NOT_SET, timeStampStream,
                               false, false, false},
                      LiveCase{"mode none", S_OK, S_OK, timeStampNone, false, false, true},
                      LiveCase{"sender clock", S_OK, S_OK, timeStampAbsolute, true, false, true}));

// At the slowest rate an uncompressed 160x120 picture takes about five
// seconds: its type settles on the first whole one, which a desk that joins
// then shows at once (the pin replays it), not five pictures later.
TEST_F(Loopback, SlowPictureSettlesItsTypeOnTheFirstWholeOne) {
  type = videoPreset(MediaTypePreset::res160x120);
  tx.setInputType(&type.getMediaType());
  tx.setMaximumTransmissionRate(102'400);
  sample.data.assign(160 * 120 * 3, 0x5A);
  settleAndConnect(1);
}

// At the slowest rate a picture of 128 KB takes about ten seconds: the
// stream streams while its datagrams arrive, long before the picture is whole,
// and stops streaming once they stop.
TEST_F(Loopback, StreamsWhileASlowPictureArrivesAndStopsWithIt) {
  tx.setMaximumTransmissionRate(102'400);
  sample.data.assign(128'000, 0x5A);
  rx.onRun();
  std::atomic<bool> pinRuns{true};
  std::thread pin([&] {  // as the pin's streaming loop asks
    while (pinRuns.load()) {
      BufferSample out(100);
      rx.deliver(&out);
    }
  });
  const auto streaming = [&] {
    bool on = false;
    rx.isStreaming(&on);
    return on;
  };
  tx.render(&sample);
  EXPECT_TRUE(eventually(streaming)) << "not streaming while the picture arrives";
  // The header alone streams; its first packet follows a tenth of a second
  // later, or later still on a busy machine.
  EXPECT_TRUE(eventually([&] {
    unsigned packets = 0;
    rx.getNumReceivedPackets(&packets);
    return packets > 0;
  })) << "no packet of the picture";
  EXPECT_EQ(received(), 0u) << "the picture came whole: the case shows nothing";
  tx.haltSending();  // cut short: no datagram follows
  EXPECT_TRUE(eventually([&] { return !streaming(); })) << "still streaming once the datagrams stopped";
  pinRuns.store(false);
  rx.onStop();
  pin.join();
}

TEST_F(Loopback, TypeChangeAtTheSenderSettlesAfterSixAndMismatchesUntilReconnected) {
  settleAndConnect();
  MediaTypePreset other = videoPreset(MediaTypePreset::resQCIF, MediaTypePreset::videoMJPEG);
  tx.setInputType(&other.getMediaType());
  send(5);
  EXPECT_EQ(rx.reconnects.load(), 1);
  send(1);
  EXPECT_TRUE(eventually([&] { return rx.reconnects.load() == 2; }));
  send(1);  // settled type, but not the pin's
  EXPECT_TRUE(eventually([&] {
    bool matched = true;
    rx.isMediaTypeMatched(&matched);
    return !matched;
  }));
  OwnedMediaType offered;
  ASSERT_EQ(rx.offeredType(&offered), S_OK);
  EXPECT_TRUE(OwnedMediaType::equal(offered.get(), other.getMediaType()));
}

TEST_F(Loopback, FullQueueDropsTheOldestAndCountsIt) {
  settleAndConnect();
  send(5);
  unsigned overflow = 0;
  eventually([&] {
    rx.getNumOverflowFrames(&overflow);
    return overflow > 0;
  });
  EXPECT_EQ(overflow, 1u);
  unsigned frames = 0;
  rx.getNumReceivedFrames(&frames);
  EXPECT_EQ(frames, 4u);  // statistics restarted at Run: 5 received, 1 overflowed
  for (int i = 0; i < 4; ++i) {
    BufferSample out(100);
    ASSERT_EQ(rx.deliver(&out), S_OK);
    EXPECT_EQ(out.discontinuity, false);
  }
}

TEST_F(Loopback, MalformedMessageIsDroppedWithoutTouchingTheSequence) {
  settleAndConnect();
  send(1);
  zeMessageSender raw(kStreamMedia);
  raw.setAddress(group.c_str());
  raw.setPort(port);
  ASSERT_TRUE(raw.open());
  const char garbage[] = {0x10, 0, 0, 0, 65, 0, 0, 0};  // user data of 65 bytes
  const unsigned before = received();
  raw.send(garbage, sizeof garbage);
  ASSERT_TRUE(eventually([&] { return received() > before; }));
  unsigned dropped = 0;
  eventually([&] {
    rx.getNumDropFrames(&dropped);
    return dropped > 0;
  });
  EXPECT_EQ(dropped, 1u);
  send(1);
  for (int i = 0; i < 2; ++i) {
    BufferSample out(100);
    ASSERT_EQ(rx.deliver(&out), S_OK);
    EXPECT_FALSE(out.discontinuity) << "the malformed message left the sequence alone";
  }
}

// A sample whose header datagram was lost never begins at the receiver; the
// serial of the next header shows the gap, and the dropped frames count it
// beside those given up incomplete. Sent by hand: the transport's own sender
// always sends its headers.
TEST_F(Loopback, SampleWhoseHeaderWasLostCountsAsDropped) {
  RawSender raw(group, port);
  zePacketizer packetizer;  // serials from 1
  constexpr uint32_t kHeaderLost = 3, kTailLost = 5, kLast = 7;
  for (uint32_t serial = 1; serial <= kLast; ++serial) {
    const std::vector<uint8_t> body = sampleMessage(type.getMediaType(), serial, std::vector<uint8_t>(3000, 0x42));
    packetizer.packetize(reinterpret_cast<const char*>(body.data()), static_cast<uint32_t>(body.size()));
    ASSERT_EQ(packetizer.getSerial(), serial);
    MulticastMessageHeader h;
    h.streamId = MediaSampleMessage::kStreamId;
    h.serial = serial;
    h.totalLength = static_cast<uint32_t>(body.size());
    h.packetSize = packetizer.getPacketSize();
    h.numPackets = packetizer.getNumPackets();
    std::vector<char> header(MulticastMessageHeader::kSize);
    h.write(header.data());
    const unsigned before = received();
    if (serial != kHeaderLost) raw.send(header);
    const uint32_t packets = serial == kTailLost ? h.numPackets - 1 : h.numPackets;
    for (uint32_t i = 0; i < packets; ++i) {
      char* p = packetizer.getPacket(i);
      p[32] = i + 1 == h.numPackets ? 1 : 0;
      raw.send(std::vector<char>(p, p + h.packetSize));
    }
    if (serial != kHeaderLost && serial != kTailLost) {
      ASSERT_TRUE(eventually([&] { return received() > before; })) << "sample " << serial << " did not arrive";
    }
  }
  unsigned dropped = 0, frames = 0;
  EXPECT_TRUE(eventually([&] {
    rx.getNumDropFrames(&dropped);
    return dropped == 2;
  })) << dropped << " dropped";
  rx.getNumReceivedFrames(&frames);
  EXPECT_EQ(frames, kLast - 2);
}

TEST_F(Loopback, SampleLargerThanTheBufferIsDroppedNotCut) {
  settleAndConnect();
  send(1);
  BufferSample out(3);
  EXPECT_EQ(rx.deliver(&out), S_FALSE);
  EXPECT_EQ(out.length, 0);
  EXPECT_EQ(rx.getNumRejectedFrames(), 1u);
}

TEST_F(Loopback, RejectedSenderIsNotDelivered) {
  settleAndConnect();
  send(1);
  char sender[1024] = {};
  rx.getSenderAddress(sender);
  ASSERT_STRNE(sender, "");
  rx.addRejectionAddress(sender);
  rx.addRejectionAddress("");  // changes nothing
  unsigned n = 0;
  rx.getNumRejectionAddress(&n);
  EXPECT_EQ(n, 1u);
  BufferSample first(100);
  ASSERT_EQ(rx.deliver(&first), S_OK);
  for (int i = 0; i < 3; ++i) {
    rx.onStop();  // clears the last sender; deliveries no longer wait
    tx.render(&sample);
    // The sender is noted as the rejection is decided: once it shows, the
    // message has been turned away.
    ASSERT_TRUE(eventually([&] {
      rx.getSenderAddress(sender);
      return sender[0] != '\0';
    })) << "sample " << i << " did not arrive";
  }
  // Lifted again, a marker queues behind anything the rejected ones left.
  rx.removeAllRejectionAddress();
  sample.data = {7};
  tx.render(&sample);
  BufferSample marker(100);
  ASSERT_TRUE(eventually([&] { return rx.deliver(&marker) == S_OK; }));
  ASSERT_EQ(marker.length, 1) << "a rejected sample was delivered";
  EXPECT_EQ(marker.bytes[0], 7);
  BufferSample out(100);
  EXPECT_EQ(rx.deliver(&out), S_FALSE);
}

TEST_F(Loopback, ReceiverSettersDoNotDeadlockWithTheCallback) {
  std::atomic<bool> run{true};
  std::thread flood([&] {
    while (run.load()) tx.render(&sample);
  });
  for (int i = 0; i < 20; ++i) {
    rx.setPort(static_cast<unsigned short>(port + (i % 2)));
    rx.setTimeToLive(1 + (i % 2));
  }
  run = false;
  flood.join();
  bool open = false;
  rx.isSocketOpen(&open);
  EXPECT_TRUE(open);
}

// A 25 messages/s stream under the flood keeps its messages, memory stays where
// it was, and nothing crashes.
TEST_F(Loopback, StreamSurvivesAFloodOfJunk) {
  constexpr int kMessages = 50;
  sample.data.assign(8000, 0x42);  // 9 packets: a few milliseconds at the default rate
  const long peakBefore = peakResidentKiB();
  std::mutex streamLock;  // held while a message of the stream goes out
  const AM_MEDIA_TYPE& mt = type.getMediaType();
  JunkFlood flood(group, port, {lyingSampleSize(mt), lyingPicture(mt, 16384, 16384, 2), lyingPicture(mt, 16384, -16384, 2)},
                  &streamLock);
  EXPECT_TRUE(eventually([&] { return flood.sent() >= 5; }));  // both valid kinds are out
  auto next = std::chrono::steady_clock::now();
  for (int i = 0; i < kMessages; ++i) {
    {
      const std::lock_guard<std::mutex> sending(streamLock);
      tx.render(&sample);
      tx.waitUntilSent();  // render hands the message to a sending thread
    }
    next += std::chrono::milliseconds(40);
    std::this_thread::sleep_until(next);
  }
  flood.stop();
  unsigned frames = 0;
  const auto quiet = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (rx.getNumReceivedFrames(&frames) == S_OK && frames < unsigned(kMessages) &&
         std::chrono::steady_clock::now() < quiet)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(frames * 100, kMessages * 95u) << flood.sent() << " junk datagrams";
  EXPECT_EQ(rx.reconnects.load(), 1) << "only the stream's own type settles";
  EXPECT_GT(rx.getNumRejectedFrames(), 0u) << "types asking for 2 GiB or pictures beyond the limit are refused";
  EXPECT_LT(peakResidentKiB() - peakBefore, 32 * 1024) << "peak memory grew";
}

platform::com::ComPtr<platform::com::MemoryStream> streamOf(std::vector<uint8_t> bytes = {}) {
  platform::com::ComPtr<platform::com::MemoryStream> s;
  s.attach(platform::com::MemoryStream::create(std::move(bytes)));
  return s;
}

TEST_F(Loopback, ReceiverSettingsRoundTrip) {
  send(6);  // a settled type to persist
  rx.setEnableConnectReceiveMediaType(false);
  rx.setTimeStampMode(2);
  rx.setVideoPosition(0.25f, 0.5f);
  rx.setVideoSize(0.5f, 0.75f);
  rx.setTimeToLive(3);
  rx.addRejectionAddress("198.18.0.99");
  rx.addRejectionAddress("fd42::99");
  rx.setMediaType(1);
  rx.setAudioBitCount(1);
  auto stream = streamOf();
  ASSERT_EQ(rx.saveBody(stream.get()), S_OK);
  EXPECT_EQ(stream->bytes().size(), rx.bodySize());
  EXPECT_LE(stream->bytes().size(), size_t(InfluxReceiver::kBodyMax));

  TestReceiver copy;
  auto in = streamOf(stream->bytes());
  ASSERT_EQ(copy.loadBody(in.get()), S_OK);
  bool on = true;
  copy.getEnableConnectReceiveMediaType(&on);
  EXPECT_FALSE(on);
  int v = 0;
  copy.getTimeStampMode(&v);
  EXPECT_EQ(v, 2);
  float x = 0, y = 0;
  copy.getVideoSize(&x, &y);
  EXPECT_EQ(y, 0.75f);
  char text[1024];
  copy.getAddress(text);
  EXPECT_EQ(group, text);
  unsigned short p = 0;
  copy.getPort(&p);
  EXPECT_EQ(p, port);
  ULONG ttl = 0;
  copy.getTimeToLive(&ttl);
  EXPECT_EQ(ttl, 3u);
  unsigned n = 0;
  copy.getNumRejectionAddress(&n);
  ASSERT_EQ(n, 2u);
  std::set<std::string> rejected;
  for (unsigned i = 0; i < n; ++i) {
    copy.getRejectionAddress(i, text);
    rejected.insert(text);
  }
  EXPECT_EQ(rejected, (std::set<std::string>{"198.18.0.99", "fd42::99"}));
  copy.getMediaType(&v);
  EXPECT_EQ(v, 1);
  copy.getAudioBitCount(&v);
  EXPECT_EQ(v, 1);
  char settled[1024], restored[1024];
  rx.getMediaTypeString(settled);
  copy.getMediaTypeString(restored);
  EXPECT_STREQ(settled, restored);
  copy.setEnableConnectReceiveMediaType(true);
  OwnedMediaType offered;
  EXPECT_EQ(copy.offeredType(&offered), S_OK) << "a loaded graph connects before any sample";
  bool open = false;
  copy.isSocketOpen(&open);
  EXPECT_TRUE(open);
}

// Messages of `mt` straight into the receiver, as its transport hands them
// over: samples of `sampleBytes`, by default a whole uncompressed picture.
void receive(TestReceiver& rx, const AM_MEDIA_TYPE& mt, uint32_t count, std::optional<uint64_t> sampleBytes = {}) {
  const std::vector<uint8_t> data(sampleBytes.value_or(platform::media::uncompressedPictureBytes(mt)), 7);
  for (uint32_t i = 0; i < count; ++i) {
    const std::vector<uint8_t> m = sampleMessage(mt, i, data);
    rx.onMessage(m.data(), static_cast<uint32_t>(m.size()));
  }
}

// A peer's large raw pictures (17 MB each), the type a sender of such pictures sends.
struct LargePictures {
  static constexpr int32_t kSide = 2400;
  static constexpr uint32_t kBytes = kSide * 3 * kSide;
  const MediaTypePreset preset = videoPreset(MediaTypePreset::resSQCIF);
  const OwnedMediaType type = lyingPicture(preset.getMediaType(), kSide, kSide, kBytes);
  // One whole picture's message, made once (a receiver takes it as often as
  // it comes).
  const std::vector<uint8_t> message = sampleMessage(type.get(), 1, std::vector<uint8_t>(kBytes, 7));
  void send(TestReceiver& rx, int count) const {
    for (int i = 0; i < count; ++i) rx.onMessage(message.data(), static_cast<uint32_t>(message.size()));
  }
  // Large buffers held now, in pictures (their pages round each up a little).
  static size_t held() { return ReceivedSample::getLargeBytes() / kBytes; }
};

// Large pictures hold one picture while their type settles, and no memory
// once delivered (the replay among them): what they held is back with the
// system.
TEST(InfluxMemory, LargePicturesHoldNothingOnceDelivered) {
  const LargePictures large;
  TestReceiver rx;
  rx.clockStopsAt = zeThroughputMeter::now();  // a sixth picture settles, not two seconds
  large.send(rx, 5);
  EXPECT_EQ(rx.reconnects.load(), 0);
  EXPECT_EQ(LargePictures::held(), 1u) << "a type that may never settle";
  large.send(rx, 1);
  ASSERT_EQ(rx.reconnects.load(), 1);
  EXPECT_EQ(LargePictures::held(), 1u) << "the replay";
  ASSERT_EQ(rx.offeredType(nullptr), S_OK);
  rx.connected = true;
  rx.onConnected();
  rx.onRun();
  large.send(rx, 4);
  EXPECT_EQ(LargePictures::held(), 5u);
  BufferSample out(LargePictures::kBytes);
  const size_t resident = residentBytes();
  ASSERT_EQ(rx.deliver(&out), S_OK) << "replayed";
  ASSERT_EQ(rx.deliver(&out), S_FALSE);  // the replay ends
  for (int i = 0; i < 4; ++i) ASSERT_EQ(rx.deliver(&out), S_OK) << "queued " << i;
  EXPECT_EQ(ReceivedSample::getLargeBytes(), 0u);
  EXPECT_LE(residentBytes() + 4 * size_t{LargePictures::kBytes}, resident);
  rx.onConnected();
  EXPECT_EQ(rx.deliver(&out), S_FALSE) << "large pictures are replayed once";
  // The stream goes on as before.
  large.send(rx, 1);
  EXPECT_EQ(rx.deliver(&out), S_OK);
  EXPECT_EQ(out.length, static_cast<LONG>(LargePictures::kBytes));
}

// The pictures of all streams share one budget: beyond it a picture is
// dropped and counted, and said once; a stream settles once room is back.
TEST(InfluxMemory, PicturesBeyondTheSharedBudgetAreDroppedAndCounted) {
  struct Restore {
    size_t budget = ReceivedSample::getLargeBudget();
    ~Restore() { ReceivedSample::setLargeBudget(budget); }
  } restore;
  const size_t budget = 2 * size_t{LargePictures::kBytes} + (1u << 20);
  ReceivedSample::setLargeBudget(budget);
  const LargePictures large;
  LogCapture log;
  auto first = std::make_unique<TestReceiver>();
  TestReceiver second, third;
  large.send(*first, 6);
  large.send(second, 6);
  large.send(third, 6);
  EXPECT_EQ(first->reconnects.load(), 1);
  EXPECT_EQ(second.reconnects.load(), 1);
  EXPECT_EQ(third.reconnects.load(), 0);
  EXPECT_EQ(LargePictures::held(), 2u);
  unsigned overflow = 0;
  third.getNumOverflowFrames(&overflow);
  EXPECT_EQ(overflow, 6u);
  large.send(third, 2);
  third.getNumOverflowFrames(&overflow);
  EXPECT_EQ(overflow, 8u);
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("pictures dropped") != std::string::npos; }),
            1)
      << "said once";
  first.reset();
  EXPECT_EQ(LargePictures::held(), 1u);
  large.send(third, 6);
  EXPECT_EQ(third.reconnects.load(), 1);
  EXPECT_EQ(LargePictures::held(), 2u);
}

// Pictures below the large size (a desk's second video at 640x480) settle a
// type whose pin does not come back (the sender's focus display changed): once
// the stream is quiet, the samples kept for its replay go after a while, and
// every record no list holds gives its buffer back at once. A replay already
// being delivered is kept.
TEST(InfluxMemory, QuietStreamHoldsNoPictures) {
  const MediaTypePreset vga = videoPreset(MediaTypePreset::res640x480);
  const size_t picture = platform::media::uncompressedPictureBytes(vga.getMediaType());
  for (const bool connected : {false, true}) {
    TestReceiver rx;
    const auto [group, port] = testEndpoint();  // no other test's stream keeps it from being quiet
    rx.setAddress(group.c_str());
    rx.setPort(port);
    const uint32_t now = zeThroughputMeter::now();
    rx.clockStopsAt = now;
    receive(rx, vga.getMediaType(), 6);
    ASSERT_EQ(rx.reconnects.load(), 1) << connected;
    EXPECT_GE(rx.getHeldSampleBytes(), 6 * picture) << "the six that settled the type, for its replay";
    if (connected) {
      ASSERT_EQ(rx.offeredType(nullptr), S_OK);
      rx.connected = true;
      rx.onConnected();
      BufferSample out(picture);
      ASSERT_EQ(rx.deliver(&out), S_OK) << "the replay begins";
    }
    rx.clockStopsAt = now + InfluxReceiver::kStaleReplayMs - 1;
    rx.onQuiet();
    EXPECT_GE(rx.getHeldSampleBytes(), 6 * picture) << connected << ": a replay is kept for a while";
    rx.clockStopsAt = now + InfluxReceiver::kStaleReplayMs;
    rx.onQuiet();
    if (connected) {
      EXPECT_GE(rx.getHeldSampleBytes(), 6 * picture) << "a replay being delivered is kept";
      BufferSample out(picture);
      for (int i = 1; i < 6; ++i) EXPECT_EQ(rx.deliver(&out), S_OK) << i;
      EXPECT_EQ(rx.deliver(&out), S_FALSE) << "the replay ends";
      rx.onQuiet();
    }
    EXPECT_EQ(rx.getHeldSampleBytes(), 0u) << connected << ": a quiet stream holds no pictures";
    receive(rx, vga.getMediaType(), 1);  // the stream comes back
    EXPECT_EQ(rx.reconnects.load(), 1) << connected << ": its type is still the settled one";
  }
}

// A receiver fed messages of `mt` straight from the transport, each sample one
// byte naming it, delivered into buffers of its own.
class InfluxDelivery : public ::testing::Test {
 protected:
  const MediaTypePreset pointer = [] {
    MediaTypePreset p;
    p.setType(MediaTypePreset::typePointer);
    return p;
  }();
  const MediaTypePreset mjpeg = videoPreset(MediaTypePreset::resSQCIF, MediaTypePreset::videoMJPEG);
  const MediaTypePreset mjpegLarger = videoPreset(MediaTypePreset::resQCIF, MediaTypePreset::videoMJPEG);
  TestReceiver rx;
  uint32_t sequence = 0;

  void SetUp() override { SKIP_OUTSIDE_NETNS(); }

  // As the receiver engines set up a pointer stream's receiver.
  void pointerPin() {
    rx.setEnableConnectReceiveMediaType(false);
    rx.setMediaType(MediaTypePreset::typePointer);
  }
  void receive(const AM_MEDIA_TYPE& mt, uint8_t name) {
    const std::vector<uint8_t> m = sampleMessage(mt, sequence++, {name});
    rx.onMessage(m.data(), static_cast<uint32_t>(m.size()));
  }
  // The pin connects with the type it offers (a graph built, not yet run).
  void connect() {
    ASSERT_EQ(rx.offeredType(nullptr), S_OK);
    rx.connected = true;
    rx.onConnected();
  }
  // The names of what the pin delivers now: replayed, then queued (the
  // graph paused, a delivery finding nothing answers at once).
  std::vector<int> delivered() {
    std::vector<int> names;
    for (int i = 0; i < 12; ++i) {
      BufferSample out(16);
      if (rx.deliver(&out) == S_OK) names.push_back(out.bytes[0]);
    }
    return names;
  }
};

// A sample of the type the pin offers with the received-type switch off (the
// pointer streams) needs no settling: the pin can connect with no other. It
// is delivered at once, whether the pin connected before it came or after.
TEST_F(InfluxDelivery, PointerSampleIsTakenWithoutSettling) {
  pointerPin();
  receive(pointer.getMediaType(), 1);  // before the pin connects: nothing to deliver it to
  char text[1024] = {};
  rx.getMediaTypeString(text);
  EXPECT_EQ(std::string(text).rfind("MajorType:MEDIATYPE_Stream\n", 0), 0u) << "settled at once: " << text;
  connect();
  EXPECT_EQ(delivered(), std::vector<int>{}) << "nothing replayed";
  receive(pointer.getMediaType(), 2);
  EXPECT_EQ(delivered(), std::vector<int>{2}) << "the first sample after the connection";
  EXPECT_EQ(rx.reconnects.load(), 0) << "the pin has the type already";
}

// A stream that comes back to the type the pin is connected with, after
// another type settled and asked for a reconnection, is delivered at once.
TEST_F(InfluxDelivery, TypeThePinIsConnectedWithIsTakenBackAtOnce) {
  for (uint8_t i = 0; i < 6; ++i) receive(mjpeg.getMediaType(), i);
  ASSERT_EQ(rx.reconnects.load(), 1);
  connect();
  EXPECT_EQ(delivered(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the six that settled it";
  for (uint8_t i = 10; i < 16; ++i) receive(mjpegLarger.getMediaType(), i);
  ASSERT_EQ(rx.reconnects.load(), 2);
  receive(mjpeg.getMediaType(), 20);
  EXPECT_EQ(delivered(), std::vector<int>{20});
  OwnedMediaType offered;
  ASSERT_EQ(rx.offeredType(&offered), S_OK);
  EXPECT_TRUE(OwnedMediaType::equal(offered.get(), mjpeg.getMediaType())) << "the pin keeps its type";
}

// The samples that settled a type are delivered once, at the first
// connection after it settled, also when a graph was built and torn down
// before it ran; a later connection (a rebuild of the running graph) starts
// with what comes live.
TEST_F(InfluxDelivery, ReplayIsDeliveredOnceAfterItsTypeSettled) {
  for (uint8_t i = 0; i < 6; ++i) receive(mjpeg.getMediaType(), i);
  connect();
  rx.connected = false;  // that graph never ran
  connect();
  EXPECT_EQ(delivered(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  rx.connected = false;
  connect();
  receive(mjpeg.getMediaType(), 9);
  EXPECT_EQ(delivered(), std::vector<int>{9}) << "nothing old shown again";
}

// A received type may ask for an output buffer no larger than one message can
// carry: a larger fixed sample size is refused as malformed, never settled.
TEST(InfluxTypes, BufferTheTypeAsksForIsCappedAtOneMessage) {
  struct Row {
    const char* what;
    BOOL fixed;
    ULONG sampleSize;
    bool settles;
  };
  const ULONG cap = zeReassembler::kDefaultMaximumLength;
  for (const Row& row : {Row{"fixed, the largest message", TRUE, cap, true},
                         Row{"fixed, one byte more", TRUE, cap + 1, false},
                         Row{"fixed, 2 GiB", TRUE, 0x7FFFFFFF, false},
                         Row{"variable, any size given", FALSE, 0x7FFFFFFF, true}}) {
    TestReceiver rx;
    MediaTypePreset type = videoPreset(MediaTypePreset::resSQCIF);
    AM_MEDIA_TYPE mt = type.getMediaType();
    mt.bFixedSizeSamples = row.fixed;
    mt.lSampleSize = row.sampleSize;
    receive(rx, mt, 7);
    OwnedMediaType offered;
    EXPECT_EQ(rx.offeredType(&offered) == S_OK, row.settles) << row.what;
    EXPECT_EQ(rx.reconnects.load(), row.settles ? 1 : 0) << row.what;
    EXPECT_EQ(rx.getNumRejectedFrames(), row.settles ? 0u : 7u) << row.what;
    if (row.settles) {
      EXPECT_LE(InfluxReceiver::bufferSizeFor(offered.get()), cap) << row.what;
    }
  }
}

// A received type's picture keeps to the system's limit either way up, and
// so does one that saved settings bring: a larger one never settles, whatever
// its small sample size promises. Within the limit, an uncompressed picture
// settles only when its samples hold it whole.
TEST(InfluxTypes, PictureBeyondTheLimitIsRefused) {
  constexpr int32_t kSide = platform::media::kMaxPictureSide;
  constexpr uint32_t kWhole = 0;
  struct Row {
    const char* what;
    int32_t width, height;
    uint32_t sampleBytes;  // kWhole: the whole picture
    bool settles;
    bool withinLimit;  // saved settings may bring it
  };
  const MediaTypePreset type = videoPreset(MediaTypePreset::resSQCIF);
  for (const Row& row : {Row{"the widest, whole", kSide, 1, kWhole, true, true},
                         Row{"the tallest, top-down, whole", 1, -kSide, kWhole, true, true},
                         Row{"the largest, bottom-up, 2 bytes", kSide, kSide, 2, false, true},
                         Row{"the largest, top-down, 2 bytes", kSide, -kSide, 2, false, true},
                         Row{"the type's own size, 2 bytes", 128, 96, 2, false, true},
                         Row{"the type's own size, one byte short", 128, 96, 128 * 96 * 3 - 1, false, true},
                         Row{"one column more", kSide + 1, 1, kWhole, false, false},
                         Row{"one row more, top-down", 1, -kSide - 1, kWhole, false, false},
                         Row{"16384 square", 16384, 16384, 2, false, false},
                         Row{"16384 square, top-down", 16384, -16384, 2, false, false},
                         Row{"no width", 0, 100, 2, false, false},
                         Row{"a negative width", -100, 100, 2, false, false},
                         Row{"no height", 100, 0, 2, false, false}}) {
    const uint32_t rowBytes = (static_cast<uint32_t>(std::abs(row.width)) * 3 + 3) / 4 * 4;
    const uint32_t bytes = row.sampleBytes == kWhole ? rowBytes * static_cast<uint32_t>(std::abs(row.height))
                                                     : row.sampleBytes;
    const OwnedMediaType lie = lyingPicture(type.getMediaType(), row.width, row.height, bytes);
    TestReceiver rx;
    receive(rx, lie.get(), 7, bytes);
    EXPECT_EQ(rx.offeredType(nullptr) == S_OK, row.settles) << row.what;
    EXPECT_EQ(rx.getNumRejectedFrames(), row.settles ? 0u : 7u) << row.what;

    // The same picture in saved settings.
    TestReceiver saved;
    receive(saved, type.getMediaType(), 7);
    auto stream = streamOf();
    ASSERT_EQ(saved.saveBody(stream.get()), S_OK);
    std::vector<uint8_t> body = stream->bytes();
    const size_t header = body.size() - type.getMediaType().cbFormat + offsetof(VIDEOINFOHEADER, bmiHeader);
    std::memcpy(body.data() + header + offsetof(BITMAPINFOHEADER, biWidth), &row.width, 4);
    std::memcpy(body.data() + header + offsetof(BITMAPINFOHEADER, biHeight), &row.height, 4);
    TestReceiver loaded;
    auto in = streamOf(body);
    EXPECT_EQ(SUCCEEDED(loaded.loadBody(in.get())), row.withinLimit) << row.what;
  }
}

// Offsets in a saved body with the address "234.5.6.7" and no rejections.
constexpr size_t kAddressLengthAt = 1 + 4 + 16;
constexpr size_t kRejectionCountAt = kAddressLengthAt + 4 + 10 + 2 + 4;

TEST(InfluxSettings, BadLengthsFailTheLoadAndChangeNothing) {
  TestReceiver rx;
  auto stream = streamOf();
  ASSERT_EQ(rx.saveBody(stream.get()), S_OK);
  const std::vector<uint8_t> good = stream->bytes();
  struct Patch {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const size_t formatLengthAt = good.size() - 4;
  for (const Patch& p : {Patch{"address of 1024", kAddressLengthAt, 1024},
                         Patch{"address past the end", kAddressLengthAt, 1000},
                         Patch{"rejections over the cap", kRejectionCountAt, InfluxReceiver::kMaxRejections + 1},
                         Patch{"rejection past the end", kRejectionCountAt, 1},
                         Patch{"format over the cap", formatLengthAt, MediaSampleMessage::kMaxFormatLength + 1},
                         Patch{"format past the end", formatLengthAt, 10}}) {
    std::vector<uint8_t> bad = good;
    for (int i = 0; i < 4; ++i) bad[p.at + i] = static_cast<uint8_t>(p.value >> (8 * i));
    TestReceiver target;
    target.setTimeStampMode(1);
    auto in = streamOf(bad);
    EXPECT_TRUE(FAILED(target.loadBody(in.get()))) << p.what;
    int mode = 0;
    target.getTimeStampMode(&mode);
    EXPECT_EQ(mode, 1) << p.what;
    bool open = false;
    target.isSocketOpen(&open);
    EXPECT_TRUE(open) << p.what;
  }
  auto cut = streamOf(std::vector<uint8_t>(good.begin(), good.end() - 1));
  TestReceiver target;
  EXPECT_TRUE(FAILED(target.loadBody(cut.get())));
}

TEST(InfluxSettings, SavedTypeAskingForTooLargeABufferFailsTheLoad) {
  TestReceiver rx;
  auto stream = streamOf();
  ASSERT_EQ(rx.saveBody(stream.get()), S_OK);
  std::vector<uint8_t> bad = stream->bytes();
  const size_t typeAt = bad.size() - 4 - MediaSampleMessage::kMediaTypeSize;
  bad[typeAt + 32] = 1;                                    // fixed-size samples
  for (int i = 0; i < 4; ++i) bad[typeAt + 40 + i] = i == 3 ? 0x7F : 0xFF;  // of 2 GiB
  TestReceiver target;
  target.setTimeStampMode(1);
  auto in = streamOf(bad);
  EXPECT_TRUE(FAILED(target.loadBody(in.get())));
  int mode = 0;
  target.getTimeStampMode(&mode);
  EXPECT_EQ(mode, 1);
}

// A rejected address's length over the limit stops the load before any byte
// of it is copied anywhere.
TEST(InfluxSettings, OverlongRejectionFailsBeforeAnyCopy) {
  TestReceiver rx;
  rx.addRejectionAddress("198.18.0.99");
  auto stream = streamOf();
  ASSERT_EQ(rx.saveBody(stream.get()), S_OK);
  std::vector<uint8_t> bad = stream->bytes();
  for (const uint32_t length : {InfluxReceiver::kMaxAddressLength + 1, 0x10000u}) {
    for (int i = 0; i < 4; ++i) bad[kRejectionCountAt + 4 + i] = static_cast<uint8_t>(length >> (8 * i));
    bad.resize(std::max<size_t>(bad.size(), kRejectionCountAt + 8 + length));  // the bytes are there
    TestReceiver target;
    target.setTimeStampMode(1);
    auto in = streamOf(bad);
    EXPECT_TRUE(FAILED(target.loadBody(in.get()))) << length;
    int mode = 0;
    target.getTimeStampMode(&mode);
    EXPECT_EQ(mode, 1) << length;
    unsigned n = 0;
    target.getNumRejectionAddress(&n);
    EXPECT_EQ(n, 0u) << length;
  }
}

}  // namespace
