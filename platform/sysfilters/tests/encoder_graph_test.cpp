// Every registered encoder's output decodes back through intelligent
// connect; encoded samples carry the types receivers classify; the DV
// decoder gives full and half size; a viewer joining a running stream
// shows the next key picture, which comes within a second, and says at most
// one line about what it could not decode before.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "class_registry.h"
#include "codec_table.h"
#include "device_interfaces.h"
#include "graph_fixture.h"
#include "log_capture.h"
#include "media_formats.h"
#include "media_type.h"
#include "rgb_converter.h"
#include "sysfilters_ids.h"
#include "test_clip.h"

namespace platform::sysfilters::testing {
namespace {

constexpr REFERENCE_TIME kFrameTime = 400'000;
constexpr long kFrames = 10;

// The sender's pictures as its format transformer hands them to the
// encoder: ten a second, in a type that declares no rate.
constexpr REFERENCE_TIME kSenderFrameTime = 1'000'000;
constexpr long kSenderFramesASecond = 10;

// `frames` pattern pictures `frameTime` apart, in a type declaring `declared`.
com::ComPtr<CPatternSource> patternSource(int width, int height, long frames = kFrames,
                                          REFERENCE_TIME frameTime = kFrameTime, REFERENCE_TIME declared = kFrameTime) {
  const long size = static_cast<long>(RgbConverter::dibSize(width, height));
  return com::ComPtr<CPatternSource>(new CPatternSource(
      makeRgb24Type(width, height, declared), frames, frameTime, size, [=](long n, BYTE* data, long capacity) {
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

// A renderer that keeps every sample: its bytes, start time and sync flag.
class CSampleRecorder : public CFrameRenderer {
 public:
  struct Sample {
    std::vector<BYTE> bytes;
    REFERENCE_TIME time = 0;
    bool syncPoint = false;
  };

  CSampleRecorder(GUID majorType, GUID subtype) : CFrameRenderer(majorType, subtype) {}

  HRESULT DoRenderSample(IMediaSample* sample) override {
    Sample kept;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    kept.bytes.assign(data, data + sample->GetActualDataLength());
    REFERENCE_TIME stop = 0;
    sample->GetTime(&kept.time, &stop);
    kept.syncPoint = sample->IsSyncPoint() == S_OK;
    {
      std::lock_guard lock(_samplesMutex);
      _samples.push_back(std::move(kept));
    }
    return CFrameRenderer::DoRenderSample(sample);
  }

  std::vector<Sample> samples() const {
    std::lock_guard lock(_samplesMutex);
    return _samples;
  }

 private:
  mutable std::mutex _samplesMutex;
  std::vector<Sample> _samples;
};

// H.264 NAL unit types (Annex B byte stream).
constexpr int kIdrSlice = 5, kSequenceParameterSet = 7, kPictureParameterSet = 8;

// The NAL unit types of an H.264 sample, in their order.
std::vector<int> nalTypes(const std::vector<BYTE>& bytes) {
  std::vector<int> types;
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    types.push_back(bytes[i + 3] & 0x1F);
    i += 3;
  }
  return types;
}

// A running stream as a sender's encoder filter makes it: three seconds of
// pattern pictures at the sender's pace.
struct SentStream {
  static constexpr long kSeconds = 3;
  CMediaType type;
  std::vector<CSampleRecorder::Sample> samples;
};

SentStream encodeAsSender(GraphTest& test, const CodecEntry& codec, int width, int height) {
  SentStream stream;
  auto source = patternSource(width, height, SentStream::kSeconds * kSenderFramesASecond, kSenderFrameTime, 0);
  test.add(source.get(), u"Source");
  com::ComPtr<CSampleRecorder> recorder(new CSampleRecorder(MEDIATYPE_Video, codec.subtype));
  const auto encoded =
      connectThroughEncoder(test, test.graph.get(), source->OutputPin(), codec.encoderClsid, recorder.get());
  EXPECT_TRUE(encoded);
  if (!encoded) return stream;
  AM_MEDIA_TYPE mt{};
  EXPECT_EQ(encoded->ConnectionMediaType(&mt), S_OK);
  stream.type = CMediaType(mt);
  FreeMediaType(mt);
  EXPECT_TRUE(test.runToCompletion(1));
  stream.samples = recorder->samples();
  EXPECT_EQ(stream.samples.size(), static_cast<std::size_t>(SentStream::kSeconds * kSenderFramesASecond));
  return stream;
}

// Every key picture opens with the stream's parameter sets, and no other
// picture is an IDR picture: any key picture starts a decoder.
TEST_F(EncoderGraphTest, H264KeyPicturesCarryTheirParameterSets) {
  const CodecEntry& codec = *findVideoCodec(MEDIASUBTYPE_H264);
  if (!hasEncoder(codec)) GTEST_SKIP() << "no encoder in this FFmpeg build";
  const SentStream stream = encodeAsSender(*this, codec, 352, 288);
  int keys = 0;
  for (std::size_t i = 0; i < stream.samples.size(); ++i) {
    const std::vector<int> types = nalTypes(stream.samples[i].bytes);
    const auto picture = std::find(types.begin(), types.end(), kIdrSlice);
    EXPECT_EQ(stream.samples[i].syncPoint, picture != types.end()) << "picture " << i;
    if (picture == types.end()) continue;
    ++keys;
    EXPECT_NE(std::find(types.begin(), picture, kSequenceParameterSet), picture) << "no SPS before key picture " << i;
    EXPECT_NE(std::find(types.begin(), picture, kPictureParameterSet), picture) << "no PPS before key picture " << i;
  }
  EXPECT_GE(keys, SentStream::kSeconds);
}

// Each codec's running stream, and viewers joining it.
class JoinedStream : public GraphTest, public ::testing::WithParamInterface<VideoCase> {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    if (HasFatalFailure()) return;
    if (!hasEncoder(codec)) GTEST_SKIP() << "no encoder in this FFmpeg build";
    stream = encodeAsSender(*this, codec, GetParam().width, GetParam().height);
    ASSERT_FALSE(HasFailure());
  }

  // The decoded pictures of the stream's samples from `join` on, received
  // as a viewer's receiver hands them to intelligent connect.
  std::vector<CSampleRecorder::Sample> join(std::size_t join) {
    newGraph();
    std::size_t largest = 0;
    for (const auto& sample : stream.samples) largest = std::max(largest, sample.bytes.size());
    com::ComPtr<CPatternSource> source(new CPatternSource(
        stream.type, static_cast<long>(stream.samples.size() - join), kSenderFrameTime, static_cast<long>(largest),
        [this, join](long n, BYTE* data, long capacity) {
          const auto& bytes = stream.samples[join + static_cast<std::size_t>(n)].bytes;
          if (static_cast<long>(bytes.size()) > capacity) return -1L;
          std::memcpy(data, bytes.data(), bytes.size());
          return static_cast<long>(bytes.size());
        }));
    add(source.get(), u"Receiver");
    com::ComPtr<CSampleRecorder> viewer(new CSampleRecorder(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
    add(viewer.get(), u"Viewer");
    EXPECT_EQ(graph->Connect(source->OutputPin(), viewer->InputPin()), S_OK);
    EXPECT_TRUE(runToCompletion(1));
    return viewer->samples();
  }

  const CodecEntry& codec = *findVideoCodec(GetParam().subtype);
  SentStream stream;
};

// Pictures ten a second in a type without a rate: a key picture comes at
// least once a second of the pictures' times, the first one included.
TEST_P(JoinedStream, KeyPicturesComeAtLeastOnceASecond) {
  EXPECT_TRUE(stream.samples.front().syncPoint);
  REFERENCE_TIME lastKey = 0, longestWithout = 0;
  for (const auto& sample : stream.samples) {
    if (sample.syncPoint) lastKey = sample.time;
    longestWithout = std::max(longestWithout, sample.time - lastKey);
  }
  EXPECT_LT(longestWithout, 10'000'000);
}

// Joined 0.3 s after a key picture: nothing shows before the next key
// picture (intra-only codecs, and H.261, which marks no key pictures, show
// the first), that one is the sender's picture, and all the viewer says of
// the pictures it could not decode is one line in the log, nothing on
// standard error.
TEST_P(JoinedStream, ViewerShowsTheNextKeyPictureAndSaysAtMostOneLine) {
  constexpr std::size_t kJoin = 3;
  std::size_t nextKey = kJoin;
  while (nextKey < stream.samples.size() && !stream.samples[nextKey].syncPoint) ++nextKey;
  ASSERT_LE(nextKey - kJoin, static_cast<std::size_t>(kSenderFramesASecond)) << "no key picture within a second";

  LogCapture log;
  ::testing::internal::CaptureStderr();
  const auto pictures = join(kJoin);
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = log.lines();

  ASSERT_FALSE(pictures.empty()) << "nothing shown";
  const auto indexOf = [&](const CSampleRecorder::Sample& picture) {
    return kJoin + static_cast<std::size_t>(picture.time / kSenderFrameTime);
  };
  const bool showsAtOnce = !codec.temporalCompression || codec.subtype == MEDIASUBTYPE_m261;
  EXPECT_EQ(indexOf(pictures.front()), showsAtOnce ? kJoin : nextKey);
  const auto key = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return indexOf(p) == nextKey; });
  ASSERT_NE(key, pictures.end()) << "the key picture was not shown";
  const VideoCase& c = GetParam();
  EXPECT_GE(psnr(patternDib(c.width, c.height, static_cast<int>(nextKey)), key->bytes), c.minPsnr);
  EXPECT_LE(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(stderrText, "");
}

INSTANTIATE_TEST_SUITE_P(Codecs, JoinedStream, ::testing::ValuesIn(kCases),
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
