// Media types are read as outside input: short or inconsistent format
// blocks and absurd sizes are refused, private data is bounded by the block.
#include "media_formats.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform::sysfilters {
namespace {

TEST(MediaFormats, VideoTypesRoundTrip) {
  VideoFormat in;
  in.codec = findVideoCodec(MEDIASUBTYPE_MP42);
  in.width = 352;
  in.height = 288;
  in.frameDuration = 400'000;
  in.extradata = {1, 2, 3};
  const CMediaType mt = makeVideoType(in);
  EXPECT_FALSE(mt.IsFixedSize());
  EXPECT_TRUE(mt.IsTemporalCompressed());
  VideoFormat out;
  ASSERT_TRUE(readVideoType(mt, out));
  EXPECT_EQ(out.codec, in.codec);
  EXPECT_EQ(out.width, 352);
  EXPECT_EQ(out.height, 288);
  EXPECT_EQ(out.frameDuration, 400'000);
  EXPECT_EQ(out.extradata, in.extradata);
}

// The picture's own size rides in the target rectangle of an encoded type;
// a rectangle of another form (a peer's, or none) leaves the frame's size.
TEST(MediaFormats, PictureSizeTravelsInTheTargetRectangle) {
  struct Case {
    const char* what;
    RECT target;
    int width, height;  // what is shown
  };
  const Case cases[] = {
      {"the picture's size", {0, 0, 97, 75}, 97, 75},
      {"none", {0, 0, 0, 0}, 720, 480},
      {"the frame's size", {0, 0, 720, 480}, 720, 480},
      {"not at the origin", {8, 0, 97, 75}, 720, 480},
      {"beyond the largest picture", {0, 0, kMaxPictureSide + 1, 75}, 720, 480},
      {"negative", {0, 0, -97, 75}, 720, 480},
  };
  for (const Case& c : cases) {
    VideoFormat in;
    in.codec = findVideoCodec(MEDIASUBTYPE_dvsd);
    in.width = 720;
    in.height = 480;
    CMediaType mt = makeVideoType(in);
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, mt.Format(), sizeof vih);
    vih.rcTarget = c.target;
    std::memcpy(mt.Format(), &vih, sizeof vih);
    VideoFormat out;
    ASSERT_TRUE(readVideoType(mt, out)) << c.what;
    EXPECT_EQ(out.width, 720) << c.what;
    EXPECT_EQ(shownSize(out).width, c.width) << c.what;
    EXPECT_EQ(shownSize(out).height, c.height) << c.what;
  }
  // Written as it is read.
  VideoFormat in;
  in.codec = findVideoCodec(MEDIASUBTYPE_m263);
  in.width = 1408;
  in.height = 1152;
  in.pictureWidth = 1366;
  in.pictureHeight = 768;
  VideoFormat out;
  ASSERT_TRUE(readVideoType(makeVideoType(in), out));
  EXPECT_EQ(out.pictureWidth, 1366);
  EXPECT_EQ(out.pictureHeight, 768);
}

TEST(MediaFormats, BadVideoTypesAreRefused) {
  struct Case {
    const char* what;
    LONG width, height;
    ULONG blockLength;  // 0: as built
    GUID subtype;
  };
  const Case cases[] = {
      {"block shorter than the header", 64, 48, sizeof(VIDEOINFOHEADER) - 1, MEDIASUBTYPE_MJPG},
      {"zero width", 0, 48, 0, MEDIASUBTYPE_MJPG},
      {"huge width", 100000, 48, 0, MEDIASUBTYPE_MJPG},
      {"huge height", 64, -100000, 0, MEDIASUBTYPE_MJPG},
      {"top-down RGB24", 64, -48, 0, MEDIASUBTYPE_RGB24},
      {"unknown subtype", 64, 48, 0, MEDIASUBTYPE_RGB565},
  };
  for (const Case& c : cases) {
    CMediaType mt = makeRgb24Type(64, 48, 0);
    mt.SetSubtype(&c.subtype);
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, mt.Format(), sizeof vih);
    vih.bmiHeader.biWidth = c.width;
    vih.bmiHeader.biHeight = c.height;
    if (!(c.subtype == MEDIASUBTYPE_RGB24)) vih.bmiHeader.biCompression = 0x12345678;
    std::memcpy(mt.Format(), &vih, sizeof vih);
    if (c.blockLength) mt.cbFormat = c.blockLength;
    VideoFormat out;
    EXPECT_FALSE(readVideoType(mt, out)) << c.what;
    mt.cbFormat = sizeof vih;  // the block's real length, for its release
  }
}

TEST(MediaFormats, AudioExtensionIsBoundedByTheBlock) {
  AudioFormat in;
  in.codec = findAudioCodec(0x00FF);  // private data travels after the header
  in.sampleRate = 44100;
  in.channels = 2;
  in.extradata = {0x12, 0x10};
  CMediaType mt = makeAudioType(in);
  AudioFormat out;
  ASSERT_TRUE(readAudioType(mt, out));
  EXPECT_EQ(out.extradata, in.extradata);
  // cbSize claims more than the block holds: only what is there is read.
  WAVEFORMATEX wfx;
  std::memcpy(&wfx, mt.Format(), sizeof wfx);
  wfx.cbSize = 5000;
  std::memcpy(mt.Format(), &wfx, sizeof wfx);
  ASSERT_TRUE(readAudioType(mt, out));
  EXPECT_EQ(out.extradata.size(), 2u);
  // No channels, or too many: refused.
  wfx.nChannels = 0;
  std::memcpy(mt.Format(), &wfx, sizeof wfx);
  EXPECT_FALSE(readAudioType(mt, out));
  wfx.nChannels = 64;
  std::memcpy(mt.Format(), &wfx, sizeof wfx);
  EXPECT_FALSE(readAudioType(mt, out));
}

// AC3 as an MPEG-TS file carries it: no private data at all.
TEST(MediaFormats, AudioWithoutPrivateDataRoundTrips) {
  AudioFormat in;
  in.codec = findAudioCodec(0x2000);
  in.sampleRate = 48000;
  in.channels = 6;
  in.bitRate = 384000;
  CMediaType mt = makeAudioType(in);
  EXPECT_EQ(mt.FormatLength(), sizeof(WAVEFORMATEX));
  AudioFormat out;
  ASSERT_TRUE(readAudioType(mt, out));
  EXPECT_EQ(out.codec, in.codec);
  EXPECT_EQ(out.channels, 6);
  EXPECT_TRUE(out.extradata.empty());
}

TEST(MediaFormats, PresetTypesOfCompressedAudio) {
  // An MP3 type as a receiver's preset builds it: subtype GUID_NULL, tag 0x55.
  CMediaType mt = makeAudioType({findAudioCodec(WAVE_FORMAT_MPEGLAYER3), 48000, 2, 16, 0, 128000, {}});
  EXPECT_EQ(mt.FormatLength(), sizeof(MPEGLAYER3WAVEFORMAT));
  mt.SetSubtype(&GUID_NULL);
  AudioFormat out;
  ASSERT_TRUE(readAudioType(mt, out));
  EXPECT_EQ(out.codec->compression, WAVE_FORMAT_MPEGLAYER3);
  EXPECT_EQ(makeAudioType({findAudioCodec(WAVE_FORMAT_MPEG), 48000, 2, 16, 0, 128000, {}}).FormatLength(),
            sizeof(MPEG1WAVEFORMAT));
}

}  // namespace
}  // namespace platform::sysfilters
