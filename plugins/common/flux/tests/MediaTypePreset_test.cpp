/*
 * Tests MediaTypePreset, which keeps seven integer codes (kind, video format, resolution, audio
 * format, frequency, stereo, bit count), builds an AM_MEDIA_TYPE from them, and through assign
 * classifies a media type back into codes. The helpers read or write all seven codes at once. They
 * copy parts of the format block out with memcpy rather than casting pbFormat. The tests check the
 * default preset, the audio and PCM blocks, a round trip over the code ranges, and a table of
 * hand-edited types whose expected codes show what assign leaves unknown.
 */
#include "MediaTypePreset.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The field order matches codesOf and setCodes, so brace literals such as {1, 8, 17, 1, 4, 1, 1}
// read as type, video format, resolution, audio format, frequency, stereo, bit count.
struct Codes {
  int type, videoFormat, resolution, audioFormat, frequency, stereo, bitCount;
};

Codes codesOf(const MediaTypePreset& p) {
  return {p.getType(), p.getVideoFormat(), p.getVideoResolution(), p.getAudioFormat(), p.getAudioFrequency(),
          p.getAudioStereo(), p.getAudioBitCount()};
}

void setCodes(MediaTypePreset& p, const Codes& c) {
  p.setType(c.type);
  p.setVideoFormat(c.videoFormat);
  p.setVideoResolution(c.resolution);
  p.setAudioFormat(c.audioFormat);
  p.setAudioFrequency(c.frequency);
  p.setAudioStereo(c.stereo);
  p.setAudioBitCount(c.bitCount);
}

// Meaningful only for audio presets, whose format block starts with a WAVEFORMATEX; the copy
// avoids relying on the block's alignment.
WAVEFORMATEX waveOf(const MediaTypePreset& p) {
  WAVEFORMATEX wf{};
  std::memcpy(&wf, p.getMediaType().pbFormat, sizeof wf);
  return wf;
}

// Copies the bitmap header from its offset inside a VIDEOINFOHEADER block, so the block must reach
// at least that far.
BITMAPINFOHEADER headerOf(const AM_MEDIA_TYPE& mt) {
  BITMAPINFOHEADER h{};
  std::memcpy(&h, mt.pbFormat + offsetof(VIDEOINFOHEADER, bmiHeader), sizeof h);
  return h;
}

// The image size 720 * 480 * 3 = 1,036,800 bytes is also what the type reports as lSampleSize.
TEST(MediaTypePreset, DefaultsDescribeDvsd720x480) {
  MediaTypePreset p;
  const Codes c = codesOf(p);
  EXPECT_EQ(c.type, 0);
  EXPECT_EQ(c.videoFormat, 4);
  EXPECT_EQ(c.resolution, 8);
  EXPECT_EQ(c.audioFormat, 0);
  EXPECT_EQ(c.frequency, 5);
  EXPECT_EQ(c.stereo, 0);
  EXPECT_EQ(c.bitCount, 2);
  const AM_MEDIA_TYPE& mt = p.getMediaType();
  EXPECT_TRUE(mt.subtype == MEDIASUBTYPE_dvsd);
  EXPECT_TRUE(mt.formattype == FORMAT_VideoInfo);
  EXPECT_EQ(mt.cbFormat, 1128u);
  const BITMAPINFOHEADER h = headerOf(mt);
  EXPECT_EQ(h.biWidth, 720);
  EXPECT_EQ(h.biHeight, 480);
  EXPECT_EQ(h.biSizeImage, 720u * 480 * 3);
  EXPECT_EQ(mt.lSampleSize, h.biSizeImage);
}

// Only the kind changes, so the default audio codes take effect: format 0 gives the MP3 tag 0x55,
// frequency 5 gives 48000, stereo 0 gives two channels and bit count 2 gives 16 bits.
TEST(MediaTypePreset, AudioKindHoldsMp3) {
  MediaTypePreset p;
  p.setType(MediaTypePreset::typeAudio);
  const AM_MEDIA_TYPE& mt = p.getMediaType();
  EXPECT_TRUE(mt.majortype == MEDIATYPE_Audio);
  EXPECT_TRUE(mt.subtype == GUID_NULL);
  EXPECT_EQ(mt.cbFormat, 40u);
  EXPECT_EQ(mt.lSampleSize, 100000u);
  MPEGLAYER3WAVEFORMAT mp3{};
  std::memcpy(&mp3, mt.pbFormat, sizeof mp3);
  EXPECT_EQ(mp3.wfx.wFormatTag, 0x55);
  EXPECT_EQ(mp3.wfx.nSamplesPerSec, 48000u);
  EXPECT_EQ(mp3.wfx.nChannels, 2);
  EXPECT_EQ(mp3.wfx.wBitsPerSample, 16);
  EXPECT_EQ(mp3.wfx.cbSize, 12);
  EXPECT_EQ(mp3.wID, 1);
}

TEST(MediaTypePreset, PcmBlockAlignAndUnknownResolution) {
  MediaTypePreset p;
  // Block align is 1 channel * 8 bits / 8 = 1 byte, so 44100 samples per second is also 44100
  // bytes per second.
  setCodes(p, {1, 8, 17, 1, 4, 1, 1});  // PCM 44.1 kHz mono 8 bits
  const WAVEFORMATEX wf = waveOf(p);
  EXPECT_EQ(wf.nBlockAlign, 1);
  EXPECT_EQ(wf.nAvgBytesPerSec, 44100u);
  EXPECT_TRUE(p.getMediaType().subtype == MEDIASUBTYPE_PCM);

  p.setType(MediaTypePreset::typeVideo);  // resolution 17: a 0 x 0 header, sample size 0
  // setType leaves the other codes as they were, so the video builder now sees the resolution set
  // above.
  const BITMAPINFOHEADER h = headerOf(p.getMediaType());
  EXPECT_EQ(h.biWidth, 0);
  EXPECT_EQ(h.biHeight, 0);
  EXPECT_EQ(p.getMediaType().lSampleSize, 0u);
}

// Every preset of kind 0, 1 and 2 classifies back to its own codes, except
// resolution 16 (same size as 15) and codes whose builder sets nothing.
TEST(MediaTypePreset, BuildAndClassifyRoundTrips) {
  // Covers 8 video formats * 17 resolutions = 136 presets with the default audio codes; resolution
  // 16 comes back as 15 because both are 852 x 480.
  for (int vf = 0; vf <= 7; ++vf) {
    for (int res = 0; res <= 16; ++res) {
      MediaTypePreset built;
      setCodes(built, {0, vf, res, 0, 5, 0, 2});
      MediaTypePreset classified;
      ASSERT_TRUE(classified.assign(built.getMediaType()));
      EXPECT_EQ(classified.getType(), 0);
      EXPECT_EQ(classified.getVideoFormat(), vf) << vf << " " << res;
      EXPECT_EQ(classified.getVideoResolution(), res == 16 ? 15 : res) << vf << " " << res;
    }
  }
  // Covers 3 * 6 * 2 * 3 = 108 audio presets with the video codes fixed at 4 and 8.
  for (int af = 0; af <= 2; ++af)
    for (int fr = 0; fr <= 5; ++fr)
      for (int st = 0; st <= 1; ++st)
        for (int bc = 0; bc <= 2; ++bc) {
          MediaTypePreset built;
          setCodes(built, {1, 4, 8, af, fr, st, bc});
          MediaTypePreset classified;
          ASSERT_TRUE(classified.assign(built.getMediaType()));
          const Codes c = codesOf(classified);
          EXPECT_EQ(c.type, 1);
          EXPECT_EQ(c.audioFormat, af);
          EXPECT_EQ(c.frequency, fr);
          EXPECT_EQ(c.stereo, st);
          EXPECT_EQ(c.bitCount, bc);
        }
  // For the pointer kind only the kind is compared, and the result of assign is not checked.
  MediaTypePreset pointer;
  pointer.setType(MediaTypePreset::typePointer);
  MediaTypePreset classified;
  classified.assign(pointer.getMediaType());
  EXPECT_EQ(classified.getType(), 2);
}

// A preset-built type whose GUIDs, flags and format length are overwritten before it is
// classified.
struct ClassifyCase {
  const char* what;
  GUID major, sub, format;
  BOOL fixedSize, temporal;
  uint32_t formatLength;  // bytes of the preset-built block kept
  int sourceKind;         // preset to take the block from (0 RGB24 CIF, 1 PCM)
  Codes expected;         // from a preset that starts at the defaults
};

class Classify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, Codes) {
  const ClassifyCase& c = GetParam();
  MediaTypePreset source;
  // Kind 0 uses video format 1 with resolution 2 (RGB24 CIF); kind 1 uses audio format 1,
  // frequency 4, stereo 1, bit count 2 (PCM 44.1 kHz mono 16 bits).
  if (c.sourceKind == 0)
    setCodes(source, {0, 1, 2, 0, 5, 0, 2});
  else
    setCodes(source, {1, 4, 8, 1, 4, 1, 2});
  // A plain struct copy: mt points at the source's format block, so source must outlive it, and
  // shortening cbFormat only changes what assign is told.
  AM_MEDIA_TYPE mt = source.getMediaType();
  mt.majortype = c.major;
  mt.subtype = c.sub;
  mt.formattype = c.format;
  mt.bFixedSizeSamples = c.fixedSize;
  mt.bTemporalCompression = c.temporal;
  mt.cbFormat = c.formatLength;
  // A zero length also clears the pointer, which is the no-format case.
  if (c.formatLength == 0) mt.pbFormat = nullptr;
  // A fresh preset starts at the defaults, so any code that assign does not set shows its default
  // value in the expected row.
  MediaTypePreset p;
  ASSERT_TRUE(p.assign(mt));
  const Codes got = codesOf(p);
  EXPECT_EQ(got.type, c.expected.type) << c.what;
  EXPECT_EQ(got.videoFormat, c.expected.videoFormat) << c.what;
  EXPECT_EQ(got.resolution, c.expected.resolution) << c.what;
  EXPECT_EQ(got.audioFormat, c.expected.audioFormat) << c.what;
  EXPECT_EQ(got.frequency, c.expected.frequency) << c.what;
  EXPECT_EQ(got.stereo, c.expected.stereo) << c.what;
  EXPECT_EQ(got.bitCount, c.expected.bitCount) << c.what;
}

// In the expected rows an unknown code is one past its range (video format 8, resolution 17, audio
// format 3, frequency 6, stereo 2, bit count 3). Variable-size RGB24 samples lose only the video
// format, and temporal compression on PCM loses only the audio format. A 67-byte video block or a
// 15-byte audio block is classified by kind alone, while 68 and 16 bytes are enough. A stream with
// another subtype gets kind 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Classify,
    ::testing::Values(
        ClassifyCase{"RGB24 CIF", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, TRUE, FALSE, 1128, 0,
                     {0, 1, 2, 0, 5, 0, 2}},
        ClassifyCase{"RGB24 with variable samples", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, FALSE,
                     FALSE, 1128, 0, {0, 8, 2, 0, 5, 0, 2}},
        // Short blocks: the kind only, every other code of the branch unknown.
        ClassifyCase{"video without format", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, TRUE, FALSE, 0,
                     0, {0, 8, 17, 0, 5, 0, 2}},
        ClassifyCase{"video block of 67 bytes", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, TRUE, FALSE,
                     67, 0, {0, 8, 17, 0, 5, 0, 2}},
        ClassifyCase{"video block of 68 bytes", MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, TRUE, FALSE,
                     68, 0, {0, 1, 2, 0, 5, 0, 2}},
        ClassifyCase{"PCM 44.1 mono 16", MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, TRUE, FALSE, 40, 1,
                     {1, 4, 8, 1, 4, 1, 2}},
        ClassifyCase{"PCM with temporal compression", MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, TRUE,
                     TRUE, 40, 1, {1, 4, 8, 3, 4, 1, 2}},
        ClassifyCase{"audio block of 15 bytes", MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, TRUE, FALSE,
                     15, 1, {1, 4, 8, 3, 6, 2, 3}},
        ClassifyCase{"audio block of 16 bytes", MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx, TRUE, FALSE,
                     16, 1, {1, 4, 8, 1, 4, 1, 2}},
        ClassifyCase{"stream of another subtype", MEDIATYPE_Stream, MEDIASUBTYPE_None, FORMAT_None, FALSE, FALSE, 0,
                     0, {3, 4, 8, 0, 5, 0, 2}},
        ClassifyCase{"pointer stream", MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord, FORMAT_None, FALSE, FALSE, 0, 0,
                     {2, 4, 8, 0, 5, 0, 2}}));

}  // namespace
