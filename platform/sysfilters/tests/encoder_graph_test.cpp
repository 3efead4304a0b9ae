// Every registered encoder's output decodes back through intelligent
// connect; encoded samples carry the types receivers classify; the DV
// decoder gives full and half size.
#include <cstring>
#include <set>

#include "class_registry.h"
#include "codec_table.h"
#include "device_interfaces.h"
#include "graph_fixture.h"
#include "media_formats.h"
#include "media_type.h"
#include "rgb_converter.h"
#include "sysfilters_ids.h"
#include "test_clip.h"

namespace platform::sysfilters::testing {
namespace {

constexpr REFERENCE_TIME kFrameTime = 400'000;
constexpr long kFrames = 10;

com::ComPtr<CPatternSource> patternSource(int width, int height) {
  const long size = static_cast<long>(RgbConverter::dibSize(width, height));
  return com::ComPtr<CPatternSource>(new CPatternSource(
      makeRgb24Type(width, height, kFrameTime), kFrames, kFrameTime, size, [=](long n, BYTE* data, long capacity) {
        const auto dib = patternDib(width, height, static_cast<int>(n));
        if (static_cast<long>(dib.size()) > capacity) return -1L;
        std::memcpy(data, dib.data(), dib.size());
        return static_cast<long>(dib.size());
      }));
}

struct VideoCase {
  const char* name;
  GUID subtype;
  int width, height;
  double minPsnr;
};

const VideoCase kCases[] = {
    {"MP42", MEDIASUBTYPE_MP42, 352, 288, 28}, {"MP43", MEDIASUBTYPE_MP43, 352, 288, 28},
    {"dvsd", MEDIASUBTYPE_dvsd, 720, 480, 30}, {"m261", MEDIASUBTYPE_m261, 352, 288, 24},
    {"m263", MEDIASUBTYPE_m263, 352, 288, 28}, {"MJPG", MEDIASUBTYPE_MJPG, 352, 288, 30},
    {"H264", MEDIASUBTYPE_H264, 352, 288, 30},
};

class EncoderGraphTest : public GraphTest {};

// Source -> encoder `clsid` -> (intelligent connect) -> renderer; answers the
// encoder's output pin, null when a step failed.
com::ComPtr<IPin> connectThroughEncoder(GraphTest& test, IGraphBuilder* graph, IPin* source, const CLSID& clsid,
                                        CFrameRenderer* renderer) {
  auto encoder = test.create(clsid, u"Encoder");
  test.add(renderer, u"Renderer");
  if (!encoder || graph->ConnectDirect(source, GraphTest::pinOf(encoder.get(), PINDIR_INPUT).get(), nullptr) != S_OK)
    return {};
  auto encoded = GraphTest::pinOf(encoder.get(), PINDIR_OUTPUT);
  if (graph->Connect(encoded.get(), renderer->InputPin()) != S_OK) return {};
  return encoded;
}

TEST_F(EncoderGraphTest, CompressorCategoriesListEveryEncoderByName) {
  std::set<std::string> video, audio;
  for (const auto& f : com::enumerateFilters(CLSID_VideoCompressorCategory)) video.insert(f.name);
  for (const auto& f : com::enumerateFilters(CLSID_AudioCompressorCategory)) audio.insert(f.name);
  for (const CodecEntry& c : codecTable()) {
    if (!c.encoderName || !hasEncoder(c)) continue;
    EXPECT_EQ((c.kind == CodecKind::Video ? video : audio).count(c.friendlyName), 1u) << c.friendlyName;
  }
  EXPECT_EQ(video.size() + audio.size(), 10u);  // every codec of this FFmpeg build has its encoder
}

class VideoEncoderGraph : public GraphTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoEncoderGraph, DecodesBackToRgbThroughIntelligentConnect) {
  const VideoCase& c = GetParam();
  const CodecEntry* codec = findVideoCodec(c.subtype);
  ASSERT_NE(codec, nullptr);
  if (!hasEncoder(*codec)) GTEST_SKIP() << "no encoder in this FFmpeg build";
  auto source = patternSource(c.width, c.height);
  add(source.get(), u"Source");
  com::ComPtr<CFrameRenderer> renderer(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  const auto encoded =
      connectThroughEncoder(*this, graph.get(), source->OutputPin(), codec->encoderClsid, renderer.get());
  ASSERT_TRUE(encoded);

  // What a receiver's preset reads off the encoded type.
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(encoded->ConnectionMediaType(&mt), S_OK);
  const CMediaType type(mt);
  FreeMediaType(mt);
  EXPECT_EQ(*type.Subtype(), c.subtype);
  ASSERT_GE(type.FormatLength(), sizeof(VIDEOINFOHEADER));
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, type.Format(), sizeof vih);
  EXPECT_EQ(vih.bmiHeader.biCompression, c.subtype.Data1);
  EXPECT_EQ(vih.bmiHeader.biBitCount, 24);
  EXPECT_EQ(type.IsFixedSize(), codec->fixedSizeSamples);
  EXPECT_EQ(type.IsTemporalCompressed(), codec->temporalCompression);

  ASSERT_TRUE(runToCompletion(1));
  EXPECT_EQ(renderer->rendered(), kFrames);
  EXPECT_GE(psnr(patternDib(c.width, c.height, kFrames - 1), renderer->lastSample()), c.minPsnr);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoEncoderGraph, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

class DvDecoderGraph : public GraphTest, public ::testing::WithParamInterface<int> {};

TEST_P(DvDecoderGraph, DisplayResolutionSetsTheOutputSize) {
  const int resolution = GetParam();
  auto source = patternSource(720, 480);
  add(source.get(), u"Source");
  com::ComPtr<CFrameRenderer> renderer(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  const auto encoded = connectThroughEncoder(*this, graph.get(), source->OutputPin(),
                                             findVideoCodec(MEDIASUBTYPE_dvsd)->encoderClsid, renderer.get());
  ASSERT_TRUE(encoded);
  // As the engines do: the inserted decoder answers IIPDVDec and is set after connecting.
  const auto decoder = peerFilter(encoded.get());
  auto dv = decoder.as<IIPDVDec>();
  ASSERT_TRUE(dv);
  int current = 0;
  ASSERT_EQ(dv->get_IPDisplay(&current), S_OK);
  EXPECT_EQ(current, DVRESOLUTION_FULL);
  EXPECT_EQ(dv->put_IPDisplay(1002 + 5), E_INVALIDARG);
  ASSERT_EQ(dv->put_IPDisplay(resolution), S_OK);

  ASSERT_TRUE(runToCompletion(1));
  const int width = resolution == DVRESOLUTION_HALF ? 360 : 720;
  const int height = resolution == DVRESOLUTION_HALF ? 240 : 480;
  VIDEOINFOHEADER vih;
  const CMediaType type = renderer->connectedType();
  ASSERT_GE(type.FormatLength(), sizeof vih);
  std::memcpy(&vih, type.Format(), sizeof vih);
  EXPECT_EQ(vih.bmiHeader.biWidth, width);
  EXPECT_EQ(vih.bmiHeader.biHeight, height);
  EXPECT_EQ(renderer->rendered(), kFrames);
  EXPECT_EQ(renderer->lastSample().size(), RgbConverter::dibSize(width, height));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DvDecoderGraph, ::testing::Values(DVRESOLUTION_FULL, DVRESOLUTION_HALF),
                         [](const auto& p) { return std::string(p.param == DVRESOLUTION_FULL ? "Full" : "Half"); });

class AudioEncoderGraph : public GraphTest, public ::testing::WithParamInterface<WORD> {};

TEST_P(AudioEncoderGraph, DecodesBackToPcm) {
  const CodecEntry* codec = findAudioCodec(GetParam());
  CMediaType pcm;
  pcm.SetType(&MEDIATYPE_Audio);
  pcm.SetSubtype(&MEDIASUBTYPE_PCM);
  pcm.SetFormatType(&FORMAT_WaveFormatEx);
  WAVEFORMATEX wfx{WAVE_FORMAT_PCM, 2, 48000, 48000 * 4, 4, 16, 0};
  pcm.SetFormat(reinterpret_cast<const BYTE*>(&wfx), sizeof wfx);
  pcm.SetSampleSize(4);
  // 10 pieces of 0.1 s.
  com::ComPtr<CPatternSource> source(new CPatternSource(pcm, 10, 1'000'000, 19200, [](long n, BYTE* data, long) {
    for (int i = 0; i < 19200 / 2; ++i)
      reinterpret_cast<std::int16_t*>(data)[i] = static_cast<std::int16_t>((i + n) * 37);
    return 19200L;
  }));
  add(source.get(), u"Source");
  com::ComPtr<CFrameRenderer> renderer(new CFrameRenderer(MEDIATYPE_Audio, MEDIASUBTYPE_PCM));
  const auto encoded =
      connectThroughEncoder(*this, graph.get(), source->OutputPin(), codec->encoderClsid, renderer.get());
  ASSERT_TRUE(encoded);
  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(encoded->ConnectionMediaType(&mt), S_OK);
  WAVEFORMATEX out;
  ASSERT_GE(mt.cbFormat, sizeof out);
  std::memcpy(&out, mt.pbFormat, sizeof out);
  EXPECT_EQ(out.wFormatTag, GetParam());
  EXPECT_EQ(out.nSamplesPerSec, 48000u);
  EXPECT_EQ(out.nChannels, 2);
  EXPECT_EQ(out.wBitsPerSample, 16);
  EXPECT_TRUE(mt.bFixedSizeSamples);
  EXPECT_FALSE(mt.bTemporalCompression);
  FreeMediaType(mt);
  ASSERT_TRUE(runToCompletion(1));
  EXPECT_GE(renderer->bytes(), 192000LL);
  EXPECT_LE(renderer->bytes(), 192000LL + 4 * 4 * 1152);
}

INSTANTIATE_TEST_SUITE_P(Codecs, AudioEncoderGraph,
                         ::testing::Values(WAVE_FORMAT_MPEGLAYER3, WAVE_FORMAT_MPEG, WAVE_FORMAT_PCM));

}  // namespace
}  // namespace platform::sysfilters::testing
