// Every encoder of the table against the matching decoder: pictures come
// back close to what went in, and audio comes back at its length.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio_decoder.h"
#include "audio_encoder.h"
#include "codec_table.h"
#include "log_capture.h"
#include "rgb_converter.h"
#include "test_clip.h"
#include "video_decoder.h"
#include "video_encoder.h"

namespace platform::sysfilters {
namespace {

// One codec under test: its subtype, a picture size the codec takes, and the least PSNR its last
// decoded picture may have.
struct VideoCase {
  const char* name;
  GUID subtype;
  int width, height;
  double minPsnr;  // dB, over the last picture
};

const VideoCase kVideo[] = {
    {"MP42", MEDIASUBTYPE_MP42, 352, 288, 28}, {"MP43", MEDIASUBTYPE_MP43, 352, 288, 28},
    {"dvsd", MEDIASUBTYPE_dvsd, 720, 480, 30}, {"m261", MEDIASUBTYPE_m261, 352, 288, 24},
    {"m263", MEDIASUBTYPE_m263, 352, 288, 28}, {"MJPG", MEDIASUBTYPE_MJPG, 352, 288, 30},
    {"H264", MEDIASUBTYPE_H264, 352, 288, 30},
};

class VideoRoundTrip : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoRoundTrip, PicturesComeBackClose) {
  const VideoCase& c = GetParam();
  const CodecEntry* entry = findVideoCodec(c.subtype);
  ASSERT_NE(entry, nullptr);
  // Codecs left out of this FFmpeg build are skipped rather than failed.
  if (!hasEncoder(*entry)) GTEST_SKIP() << "no encoder in this FFmpeg build";
  VideoEncoder encoder;
  ASSERT_TRUE(encoder.open(*entry, c.width, c.height, 333'333));
  // These sizes are ones the codec takes, so the encoder must not rescale them.
  ASSERT_EQ(encoder.encodedWidth(), c.width);
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.open(entry->codecId, c.width, c.height, encoder.extradata()));

  constexpr int kFrames = 10;
  std::vector<std::int64_t> times;
  std::vector<std::uint8_t> last(RgbConverter::dibSize(c.width, c.height));
  RgbConverter converter;
  // Each decoded frame records its time and overwrites `last`, so after both drains `last` holds
  // the final picture as an RGB DIB.
  auto onFrame = [&](const AVFrame& frame, std::int64_t time) {
    times.push_back(time);
    return converter.toDib(frame, last.data(), last.size(), c.width, c.height);
  };
  // Each packet goes straight into the decoder as it leaves the encoder; the key flag plays no
  // part here.
  auto onPacket = [&](const std::uint8_t* data, std::size_t size, std::int64_t time, bool) {
    return decoder.decode(data, size, time, onFrame);
  };
  for (int n = 0; n < kFrames; ++n) {
    const auto dib = testing::patternDib(c.width, c.height, n);
    // Picture n is stamped n × 333'333, so the last of ten must come back with 2'999'997.
    ASSERT_TRUE(encoder.encode(dib.data(), dib.size(), n * 333'333LL, onPacket));
  }
  // The encoder drains first, because its flushed packets still feed the decoder; only then can
  // the decoder give up its delayed pictures.
  ASSERT_TRUE(encoder.drain(onPacket));
  ASSERT_TRUE(decoder.drain(onFrame));
  ASSERT_EQ(times.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(times.back(), (kFrames - 1) * 333'333LL);
  EXPECT_GE(testing::psnr(testing::patternDib(c.width, c.height, kFrames - 1), last), c.minPsnr);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoRoundTrip, ::testing::ValuesIn(kVideo),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(VideoRoundTrip, SizeBoundCodecScalesThePicture) {
  VideoEncoder encoder;
  // 640x480 is no H.261 size, so the encoder scales to CIF, the same case the table test lists.
  ASSERT_TRUE(encoder.open(*findVideoCodec(MEDIASUBTYPE_m261), 640, 480, 0));
  EXPECT_EQ(encoder.encodedWidth(), 352);
  EXPECT_EQ(encoder.encodedHeight(), 288);
  const auto dib = testing::patternDib(640, 480, 0);
  int packets = 0;
  // The single picture must come out at once as exactly one key packet, with no codec delay.
  ASSERT_TRUE(encoder.encode(dib.data(), dib.size(), 0, [&](const std::uint8_t*, std::size_t, std::int64_t, bool key) {
    EXPECT_TRUE(key);
    ++packets;
    return true;
  }));
  EXPECT_EQ(packets, 1);
  // A short buffer is refused, not read past.
  EXPECT_FALSE(encoder.encode(dib.data(), dib.size() - 1, 0, [](auto...) { return true; }));
}

// A kilobyte of one repeated byte is no JPEG: decode still reports success but gives no picture.
TEST(VideoDecoder, GarbageIsDroppedAndTheStreamGoesOn) {
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.open(findVideoCodec(MEDIASUBTYPE_MJPG)->codecId, 64, 48));
  std::vector<std::uint8_t> junk(1000, 0x5A);
  int frames = 0;
  EXPECT_TRUE(
      decoder.decode(junk.data(), junk.size(), 0, [&](const AVFrame&, std::int64_t) { return ++frames, true; }));
  EXPECT_EQ(frames, 0);
}

// Once a picture showed, what the codec says of damaged data goes to the
// process's log as lines of its own, and nothing to standard error.
TEST(VideoDecoder, AfterAPictureTheCodecsComplaintsGoToTheLog) {
  const CodecEntry& mjpeg = *findVideoCodec(MEDIASUBTYPE_MJPG);
  VideoEncoder encoder;
  ASSERT_TRUE(encoder.open(mjpeg, 64, 48, 0));
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.open(mjpeg.codecId, 64, 48));
  int frames = 0;
  auto onFrame = [&](const AVFrame&, std::int64_t) { return ++frames, true; };
  const auto dib = testing::patternDib(64, 48, 0);
  std::vector<std::uint8_t> damaged;
  // Both captures start before the first decode, so a message from either call would be seen.
  LogCapture log;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(encoder.encode(dib.data(), dib.size(), 0, [&](const std::uint8_t* data, std::size_t size, auto...) {
    damaged.assign(data, data + size);
    return decoder.decode(data, size, 0, onFrame);
  }));
  // The first third stays intact, so the packet still begins as the good picture did.
  for (std::size_t i = damaged.size() / 3; i < damaged.size(); ++i) damaged[i] ^= 0x55;
  EXPECT_TRUE(decoder.decode(damaged.data(), damaged.size(), 1, onFrame));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_GE(frames, 1);
  const auto lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    // The prefix pins the level and codec name; the newline check fails if a message keeps its own
    // line break.
    return line.starts_with("[Error] : FFmpeg mjpeg: ") && line.find('\n') == std::string::npos;
  })) << ::testing::PrintToString(lines);
}

class AudioRoundTrip : public ::testing::TestWithParam<WORD> {};

TEST_P(AudioRoundTrip, ToneComesBackAtItsLength) {
  const CodecEntry* entry = findAudioCodec(GetParam());
  ASSERT_NE(entry, nullptr);
  AudioEncoder encoder;
  ASSERT_TRUE(encoder.open(*entry, 44100, 2));
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.open(entry->codecId, 44100, 2));
  // One second of 44100 Hz stereo: 88200 values, a sawtooth with a period of 100 samples running
  // from -5000 to 4900.
  std::vector<std::int16_t> tone(44100 * 2);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>((i / 2) % 100 * 100 - 5000);
  std::size_t bytes = 0;
  auto onPcm = [&](const std::uint8_t*, std::size_t size, std::int64_t) { return bytes += size, true; };
  auto onPacket = [&](const std::uint8_t* data, std::size_t size, std::int64_t time) {
    return decoder.decode(data, size, time, onPcm);
  };
  // In odd-sized pieces: the encoder cuts its own frames.
  const auto* pcm = reinterpret_cast<const std::uint8_t*>(tone.data());
  // Each piece is 777 stereo samples of 4 bytes. The 176400 bytes make 56 full pieces of 3108
  // bytes and a last one of 2352.
  for (std::size_t at = 0; at < tone.size() * 2; at += 4 * 777)
    ASSERT_TRUE(encoder.encode(pcm + at, std::min<std::size_t>(4 * 777, tone.size() * 2 - at), 0, onPacket));
  ASSERT_TRUE(encoder.drain(onPacket));
  ASSERT_TRUE(decoder.drain(onPcm));
  // Codec delay and the padded last frame add at most a few frames.
  EXPECT_GE(bytes, tone.size() * 2);
  // The upper bound allows four frames of 1152 samples, at 4 bytes a sample, beyond the input's
  // 176400 bytes.
  EXPECT_LE(bytes, tone.size() * 2 + 4 * 4 * 1152);
}

INSTANTIATE_TEST_SUITE_P(Codecs, AudioRoundTrip,
                         ::testing::Values(WAVE_FORMAT_MPEGLAYER3, WAVE_FORMAT_MPEG, WAVE_FORMAT_PCM));

}  // namespace
}  // namespace platform::sysfilters
