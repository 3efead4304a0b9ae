#include "outflux_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "netns_test.h"
#include "com_ptr.h"
#include "fake_media_sample.h"
#include "memory_stream.h"
#include "no_com.h"
#include "zemessagereceiver.h"

namespace {

using TestSender = NoCom<OutfluxSender>;

struct Accepted {
  int kind, videoFormat, resolution, audioFormat, frequency, stereo, bitCount;
};

struct AcceptCase {
  const char* what;
  Accepted accepted;
  int proposedKind;  // 0 RGB24 CIF, 1 PCM 44.1 stereo 16, 2 pointer, 3 other stream
  HRESULT expected;
};

AM_MEDIA_TYPE proposed(int kind, MediaTypePreset& p) {
  switch (kind) {
    case 0:
      p.setVideoFormat(MediaTypePreset::videoRGB24);
      p.setVideoResolution(MediaTypePreset::resCIF);
      break;
    case 1:
      p.setType(1);
      p.setAudioFormat(MediaTypePreset::audioPCM);
      p.setAudioFrequency(MediaTypePreset::freq44100);
      break;
    case 2:
      p.setType(2);
      break;
    default: {
      AM_MEDIA_TYPE mt{};
      mt.majortype = MEDIATYPE_Stream;
      return mt;
    }
  }
  return p.getMediaType();
}

class InputTypes : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(InputTypes, AcceptedByThePreset) {
  const AcceptCase& c = GetParam();
  TestSender s;
  s.setMediaType(c.accepted.kind);
  s.setVideoFormat(c.accepted.videoFormat);
  s.setVideoResolution(c.accepted.resolution);
  s.setAudioFormat(c.accepted.audioFormat);
  s.setAudioFrequency(c.accepted.frequency);
  s.setAudioStereo(c.accepted.stereo);
  s.setAudioBitCount(c.accepted.bitCount);
  MediaTypePreset p;
  EXPECT_EQ(s.checkInputType(proposed(c.proposedKind, p)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputTypes,
    ::testing::Values(AcceptCase{"any takes video", {3, 4, 8, 0, 5, 0, 2}, 0, S_OK},
                      AcceptCase{"any takes pointer", {3, 4, 8, 0, 5, 0, 2}, 2, S_OK},
                      AcceptCase{"any takes an unknown stream", {3, 4, 8, 0, 5, 0, 2}, 3, S_OK},
                      AcceptCase{"video wildcards take video", {0, 8, 17, 0, 5, 0, 2}, 0, S_OK},
                      AcceptCase{"video wildcards refuse audio", {0, 8, 17, 0, 5, 0, 2}, 1, S_FALSE},
                      AcceptCase{"video format differs", {0, 4, 17, 0, 5, 0, 2}, 0, S_FALSE},
                      AcceptCase{"resolution differs", {0, 1, 1, 0, 5, 0, 2}, 0, S_FALSE},
                      AcceptCase{"exact video", {0, 1, 2, 0, 5, 0, 2}, 0, S_OK},
                      AcceptCase{"audio wildcards", {1, 4, 8, 3, 6, 2, 3}, 1, S_OK},
                      AcceptCase{"audio frequency differs", {1, 4, 8, 3, 5, 2, 3}, 1, S_FALSE},
                      AcceptCase{"audio width differs", {1, 4, 8, 1, 4, 0, 1}, 1, S_FALSE},
                      AcceptCase{"pointer takes pointer", {2, 4, 8, 0, 5, 0, 2}, 2, S_OK},
                      AcceptCase{"pointer refuses video", {2, 4, 8, 0, 5, 0, 2}, 0, S_FALSE},
                      AcceptCase{"unknown kind refuses", {7, 4, 8, 0, 5, 0, 2}, 0, S_FALSE}));

TEST(OutfluxSender, SettersKeepTheirLimits) {
  TestSender s;
  std::vector<BYTE> hundred(100, 'u');
  s.setUserData(hundred.data(), 100);
  BYTE got[64];
  unsigned length = 0;
  s.getUserData(got, &length);
  EXPECT_EQ(length, 64u);
  s.setTransmissionCount(0);
  unsigned n = 0;
  s.getTransmissionCount(&n);
  EXPECT_EQ(n, 1u);
  s.setMaximumTransmissionRate(0);
  s.getMaximumTransmissionRate(&n);
  EXPECT_EQ(n, 1u);
  char address[1024];
  s.setAddress("");
  s.setAddress(nullptr);
  s.setAddress(std::string(1024, '1').c_str());  // beyond 1023 characters
  s.getAddress(address);
  EXPECT_STREQ(address, "234.5.6.7");
  int code = 0;
  s.getInputMediaType(&code);
  EXPECT_EQ(code, 3);
  s.getInputVideoResolution(&code);
  EXPECT_EQ(code, 17);
  EXPECT_EQ(s.isSocketOpen(nullptr), E_POINTER);
}

TEST(OutfluxSender, FixedSizeAudioIsSentWithWholeBufferSize) {
  TestSender s;
  MediaTypePreset pcm;
  pcm.setType(1);
  pcm.setAudioFormat(MediaTypePreset::audioPCM);
  AM_MEDIA_TYPE mt = pcm.getMediaType();
  mt.lSampleSize = 4;
  s.setInputType(&mt);
  int code = 0;
  s.getInputAudioFormat(&code);
  EXPECT_EQ(code, 1);
}

// Receives what a sender sends to the test's group, in direct mode.
class Listener {
 public:
  Listener(const char* group, unsigned short port) : _r(MediaSampleMessage::kStreamId) {
    _r.setAddress(group);
    _r.setPort(port);
    _r.open();
  }
  bool next(MediaSampleMessage::Fields* f, std::vector<uint8_t>* copy) {
    char* data = nullptr;
    uint32_t length = 0;
    if (!_r.receive(&data, &length)) return false;
    copy->assign(data, data + length);
    return MediaSampleMessage::parse(copy->data(), length, f);
  }
  zeMessageReceiver _r;
};

// A sender on the network (inside tools/netns-run only).
class OutfluxSenderNet : public ::testing::Test {
 protected:
  void SetUp() override { SKIP_OUTSIDE_NETNS(); }
  // The sender on a group and port of the case's own, paced at `rate`, and a
  // listener there.
  void onGroup(const char* group, unsigned short port, unsigned rate) {
    s.setAddress(group);
    s.setPort(port);
    s.setMaximumTransmissionRate(rate);
    listener = std::make_unique<Listener>(group, port);
  }
  bool next(MediaSampleMessage::Fields* f, std::vector<uint8_t>* copy) { return listener->next(f, copy); }

  TestSender s;
  std::unique_ptr<Listener> listener;
};

FakeMediaSample sampleOf(size_t bytes) {
  FakeMediaSample sample;
  sample.data.assign(bytes, 0x5A);
  return sample;
}

TEST_F(OutfluxSenderNet, SequenceRestartsAtRunAndTheSwitchStopsSending) {
  s.setAddress("239.78.1.2");
  s.setPort(21001);
  listener = std::make_unique<Listener>("239.78.1.2", 21001);
  MediaTypePreset pcm;
  pcm.setType(1);
  pcm.setAudioFormat(MediaTypePreset::audioPCM);
  AM_MEDIA_TYPE mt = pcm.getMediaType();
  mt.lSampleSize = 4;
  s.setInputType(&mt);
  FakeMediaSample sample;
  sample.data = {1, 2};
  s.render(&sample);
  s.render(&sample);
  s.setEnableTransmission(false);
  s.render(&sample);  // consumed, not sent, counter unchanged
  s.setEnableTransmission(true);
  s.render(&sample);
  s.onRun();
  s.render(&sample);
  MediaSampleMessage::Fields f;
  std::vector<uint8_t> copy;
  for (uint32_t expected : {0u, 1u, 2u, 0u}) {
    ASSERT_TRUE(next(&f, &copy));
    EXPECT_EQ(f.sequence, expected);
    EXPECT_EQ(f.mediaType.lSampleSize, 100000u) << "fixed-size audio goes out as whole buffers";
  }
  unsigned sent = 0;
  EXPECT_TRUE(eventually([&] {
    s.getNumSentFrames(&sent);
    return sent == 1;  // statistics restarted at Run
  }));
}

// Render hands the message to the send queue and goes on while it is paced out;
// a sample that comes before that message has left waits for it (counted), and
// nothing is dropped.
TEST_F(OutfluxSenderNet, RenderGoesOnWhileTheSenderPaces) {
  onGroup("239.78.1.3", 21003, 262'144);  // a message of two packets takes 67 ms, 52 beyond the burst
  FakeMediaSample sample = sampleOf(1000);
  s.render(&sample);
  unsigned sent = 0;
  s.getNumSentFrames(&sent);
  EXPECT_EQ(sent, 0u);
  EXPECT_EQ(s.getNumSendWaits(), 0u);
  s.render(&sample);  // waits for the first to leave
  EXPECT_EQ(s.getNumSendWaits(), 1u);
  EXPECT_GT(s.getSendWaitMicroseconds(), 0u);
  s.getNumSentFrames(&sent);
  EXPECT_GE(sent, 1u);
  s.render(&sample);
  s.setMaximumTransmissionRate(10'485'760);
  s.waitUntilSent();
  s.getNumSentFrames(&sent);
  EXPECT_EQ(sent, 3u);
  MediaSampleMessage::Fields f;
  std::vector<uint8_t> copy;
  for (uint32_t expected : {0u, 1u, 2u}) {
    ASSERT_TRUE(next(&f, &copy));
    EXPECT_EQ(f.sequence, expected);
  }
  s.onRun();
  EXPECT_EQ(s.getNumSendWaits(), 0u);
}

// At 1024 bit/s a sample of 1000 bytes takes more than eight seconds. A stop cuts
// it short, the render waiting behind it goes on, and a render that comes after
// sends nothing (it would wait as long again): a stop takes no longer at a low
// rate. Receivers drop the cut messages and take the next.
TEST_F(OutfluxSenderNet, StopCutsTheSampleBeingSentShort) {
  onGroup("239.78.1.4", 21004, 1024);
  FakeMediaSample sample = sampleOf(1000);
  s.render(&sample);
  auto waiting = std::async(std::launch::async, [&] { s.render(&sample); });  // no free slot
  // As the filter's Stop does: cut short, wait for the render in progress, stop.
  s.haltSending();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  auto late = std::async(std::launch::async, [&] { s.render(&sample); });
  ASSERT_EQ(late.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "a render after the halt";
  s.onStop();
  s.resumeSending();
  unsigned sent = 0;
  s.getNumSentFrames(&sent);
  EXPECT_EQ(sent, 0u);

  s.setMaximumTransmissionRate(10'485'760);
  s.render(&sample);
  MediaSampleMessage::Fields f;
  std::vector<uint8_t> copy;
  ASSERT_TRUE(next(&f, &copy));
  // 2 when the second render waited for the queue (and was cut short), 1 when
  // it came after the halt (and sent nothing).
  EXPECT_GE(f.sequence, 1u) << "the sample cut short never arrives whole";
}

// A stream that stops keeps no copy of its last sample: a sender whose graph
// leaves the stream out (another focus display) holds no picture for it. The
// next run sends as before.
TEST_F(OutfluxSenderNet, StopLetsTheCopiesOfTheLastSampleGo) {
  s.setAddress("239.78.1.9");
  s.setPort(21009);
  s.setMaximumTransmissionRate(1'000'000'000);
  constexpr size_t kPicture = 2u << 20;
  FakeMediaSample sample = sampleOf(kPicture);
  s.render(&sample);
  s.waitUntilSent();
  EXPECT_GE(s.getHeldMessageBytes(), 2 * kPicture) << "the message and its packets";
  s.onStop();
  EXPECT_EQ(s.getHeldMessageBytes(), 0u);
  s.onRun();
  FakeMediaSample small = sampleOf(1000);
  s.render(&small);
  s.waitUntilSent();
  unsigned sent = 0;
  s.getNumSentFrames(&sent);
  EXPECT_EQ(sent, 1u);
  EXPECT_LT(s.getHeldMessageBytes(), size_t{64} << 10);
}

// Runs `call` on a thread of its own: true when it returned within `limit`.
bool returnsWithin(const std::function<void()>& call, std::chrono::seconds limit, std::future<void>* late) {
  *late = std::async(std::launch::async, call);
  return late->wait_for(limit) == std::future_status::ready;
}

// At 1024 bit/s a sample of 10000 bytes takes a minute and a half, and the next
// render waits for it. None of the setters waits for it meanwhile, nor do the
// locked getters; a new time to live, port or group cuts it short.
TEST_F(OutfluxSenderNet, NoSetterWaitsForTheSampleBeingPacedOut) {
  onGroup("239.78.1.5", 21005, 1024);
  FakeMediaSample sample = sampleOf(10000);
  s.render(&sample);
  std::future<void> waiting = std::async(std::launch::async, [&] { s.render(&sample); });  // no free slot
  ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  const BYTE caption[] = {'h', 'e', 'l', 'l', 'o'};
  const struct {
    const char* what;
    std::function<void()> call;
  } calls[] = {
      {"setUserData", [&] { s.setUserData(caption, sizeof caption); }},
      {"getUserData",
       [&] {
         BYTE got[64];
         unsigned n = 0;
         s.getUserData(got, &n);
         EXPECT_EQ(n, sizeof caption);
       }},
      {"isSocketOpen", [&] { bool open = false; s.isSocketOpen(&open); }},
      {"getInputMediaType", [&] { int code = 0; s.getInputMediaType(&code); }},
      {"setTransmissionCount", [&] { s.setTransmissionCount(2); }},
      {"setMaximumPacketSize", [&] { s.setMaximumPacketSize(2048); }},
      {"setSystemBufferSize", [&] { s.setSystemBufferSize(65536); }},
      {"setClockMinimumInterval", [&] { s.setClockMinimumInterval(0.002f); }},
      {"setMaximumTransmissionRate", [&] { s.setMaximumTransmissionRate(2048); }},
      {"setTimeToLive", [&] { s.setTimeToLive(2); }},
      {"setPort", [&] { s.setPort(21006); }},
      {"setAddress", [&] { s.setAddress("239.78.1.6"); }},
  };
  for (const auto& c : calls) {
    std::future<void> late;
    if (returnsWithin(c.call, std::chrono::seconds(10), &late)) continue;
    s.haltSending();  // lets it return
    FAIL() << c.what << " waits for the sample being paced out";
  }
  const auto got = [&](HRESULT (OutfluxSender::*get)(unsigned*)) {
    unsigned n = 0;
    (s.*get)(&n);
    return n;
  };
  EXPECT_EQ(got(&OutfluxSender::getTransmissionCount), 2u);
  EXPECT_EQ(got(&OutfluxSender::getMaximumPacketSize), 2048u);
  EXPECT_EQ(got(&OutfluxSender::getMaximumTransmissionRate), 2048u);
  // The cuts let the waiting render post; its sample is the one cut next.
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// A raised rate takes the sample being paced out along: it arrives whole at
// once. The user data set while it was paced out goes with the next sample.
TEST_F(OutfluxSenderNet, ARaisedRateTakesTheSampleBeingPacedOutAlong) {
  onGroup("239.78.1.7", 21007, 1024);
  FakeMediaSample sample = sampleOf(10000);
  s.render(&sample);
  const BYTE caption[] = {'h', 'i'};
  s.setUserData(caption, sizeof caption);
  std::future<void> late;
  ASSERT_TRUE(returnsWithin([&] { s.setMaximumTransmissionRate(10'485'760); }, std::chrono::seconds(10), &late));
  unsigned sent = 0;
  ASSERT_TRUE(eventually([&] {
    s.getNumSentFrames(&sent);
    return sent == 1;
  })) << "the sample kept the rate it began with";
  s.render(&sample);
  MediaSampleMessage::Fields f;
  std::vector<uint8_t> copy;
  ASSERT_TRUE(next(&f, &copy));
  EXPECT_EQ(f.sequence, 0u);
  EXPECT_EQ(f.dataLength, 10000u);
  EXPECT_EQ(f.userDataLength, 0u);
  ASSERT_TRUE(next(&f, &copy));
  EXPECT_EQ(f.sequence, 1u);
  ASSERT_EQ(f.userDataLength, sizeof caption);
  EXPECT_EQ(std::memcmp(f.userData, caption, sizeof caption), 0);
}

platform::com::ComPtr<platform::com::MemoryStream> streamOf(std::vector<uint8_t> bytes = {}) {
  platform::com::ComPtr<platform::com::MemoryStream> s;
  s.attach(platform::com::MemoryStream::create(std::move(bytes)));
  return s;
}

TEST(OutfluxSettings, RoundTripAndBadLengths) {
  TestSender s;
  s.setEnableTransmission(false);
  const BYTE user[] = {'x', 'y', 0};
  s.setUserData(user, 3);
  s.setMediaType(0);
  s.setVideoResolution(14);
  s.setAddress("239.78.3.4");
  s.setPort(21002);
  s.setTimeToLive(4);
  s.setMaximumPacketSize(2048);
  s.setMaximumTransmissionRate(2097152);
  s.setTransmissionCount(3);
  s.setSystemBufferSize(65536);
  s.setClockMinimumInterval(0.002f);
  auto out = streamOf();
  ASSERT_EQ(s.saveBody(out.get()), S_OK);
  const std::vector<uint8_t> good = out->bytes();
  EXPECT_EQ(good.size(), 1u + 4 + 3 + 28 + 4 + 11 + 2 + 24);

  TestSender t;
  auto in = streamOf(good);
  ASSERT_EQ(t.loadBody(in.get()), S_OK);
  bool on = true;
  t.getEnableTransmission(&on);
  EXPECT_FALSE(on);
  unsigned n = 0;
  BYTE got[64];
  t.getUserData(got, &n);
  EXPECT_EQ(n, 3u);
  int code = 0;
  t.getVideoResolution(&code);
  EXPECT_EQ(code, 14);
  char address[1024];
  t.getAddress(address);
  EXPECT_STREQ(address, "239.78.3.4");
  t.getMaximumPacketSize(&n);
  EXPECT_EQ(n, 2048u);
  t.getMaximumTransmissionRate(&n);
  EXPECT_EQ(n, 2097152u);
  t.getTransmissionCount(&n);
  EXPECT_EQ(n, 3u);
  float interval = 0;
  t.getClockMinimumInterval(&interval);
  EXPECT_FLOAT_EQ(interval, 0.002f);
  bool open = false;
  t.isSocketOpen(&open);
  EXPECT_TRUE(open);

  struct Patch {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const size_t addressLengthAt = 1 + 4 + 3 + 28;
  for (const Patch& p : {Patch{"user data of 65", 1, 65}, Patch{"address of 1024", addressLengthAt, 1024},
                         Patch{"address past the end", addressLengthAt, 500}}) {
    std::vector<uint8_t> bad = good;
    for (int i = 0; i < 4; ++i) bad[p.at + i] = static_cast<uint8_t>(p.value >> (8 * i));
    TestSender target;
    auto b = streamOf(bad);
    EXPECT_TRUE(FAILED(target.loadBody(b.get()))) << p.what;
    target.isSocketOpen(&open);
    EXPECT_TRUE(open) << p.what << ": a sender open before the load is open after it";
  }
}

}  // namespace
