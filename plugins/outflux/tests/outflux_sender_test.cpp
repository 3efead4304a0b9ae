#include "outflux_sender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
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

TEST(OutfluxSenderNet, SequenceRestartsAtRunAndTheSwitchStopsSending) {
  SKIP_OUTSIDE_NETNS();
  TestSender s;
  s.setAddress("239.78.1.2");
  s.setPort(21001);
  Listener l("239.78.1.2", 21001);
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
    ASSERT_TRUE(l.next(&f, &copy));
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
// nothing is dropped. A setter of the sender waits until the queue has sent
// everything.
TEST(OutfluxSenderNet, RenderGoesOnWhileTheSenderPaces) {
  SKIP_OUTSIDE_NETNS();
  TestSender s;
  s.setAddress("239.78.1.3");
  s.setPort(21003);
  s.setMaximumTransmissionRate(262'144);  // a message of two packets takes 67 ms, 52 beyond the burst
  Listener l("239.78.1.3", 21003);
  FakeMediaSample sample;
  sample.data.assign(1000, 0x5A);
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
  s.getNumSentFrames(&sent);
  EXPECT_EQ(sent, 3u);
  MediaSampleMessage::Fields f;
  std::vector<uint8_t> copy;
  for (uint32_t expected : {0u, 1u, 2u}) {
    ASSERT_TRUE(l.next(&f, &copy));
    EXPECT_EQ(f.sequence, expected);
  }
  s.onRun();
  EXPECT_EQ(s.getNumSendWaits(), 0u);
}

// At 1024 bit/s a sample of 1000 bytes takes more than eight seconds. A stop cuts
// it short, the render waiting behind it goes on, and a render that comes after
// sends nothing (it would wait as long again): a stop takes no longer at a low
// rate. Receivers drop the cut messages and take the next.
TEST(OutfluxSenderNet, StopCutsTheSampleBeingSentShort) {
  SKIP_OUTSIDE_NETNS();
  TestSender s;
  s.setAddress("239.78.1.4");
  s.setPort(21004);
  s.setMaximumTransmissionRate(1024);
  Listener l("239.78.1.4", 21004);
  FakeMediaSample sample;
  sample.data.assign(1000, 0x5A);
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
  ASSERT_TRUE(l.next(&f, &copy));
  // 2 when the second render waited for the queue (and was cut short), 1 when
  // it came after the halt (and sent nothing).
  EXPECT_GE(f.sequence, 1u) << "the sample cut short never arrives whole";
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
