// Every registered encoder's output decodes back through intelligent
// connect; encoded samples carry the types receivers classify; the DV
// decoder gives full and half size; a viewer joining a running stream
// shows the next key picture, which comes within a second, and says at most
// one line about what it could not decode before.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "class_registry.h"
#include "codec_table.h"
#include "device_interfaces.h"
#include "encoder_filters.h"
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

void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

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

// The same from a pattern source of `width` x `height` added to the graph.
com::ComPtr<IPin> connectPatternThroughEncoder(GraphTest& test, int width, int height, const CLSID& clsid,
                                               CFrameRenderer* renderer) {
  auto source = patternSource(width, height);
  test.add(source.get(), u"Source");
  return connectThroughEncoder(test, test.graph.get(), source->OutputPin(), clsid, renderer);
}

// The picture size of a renderer's connection (0 x 0 without one).
std::pair<LONG, LONG> connectedSize(const CFrameRenderer& renderer) {
  const CMediaType type = renderer.connectedType();
  VIDEOINFOHEADER vih{};
  if (type.FormatLength() < sizeof vih) return {0, 0};
  std::memcpy(&vih, type.Format(), sizeof vih);
  return {vih.bmiHeader.biWidth, vih.bmiHeader.biHeight};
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
  com::ComPtr<CFrameRenderer> renderer(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  const auto encoded = connectPatternThroughEncoder(*this, c.width, c.height, codec->encoderClsid, renderer.get());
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

// The picture sizes a sender hands its encoder: the smallest a clip brings,
// odd ones, the camera's smallest, sizes in the size table and outside it,
// those that each codec's own frame sizes keep and those they do not.
struct PictureSize {
  int width, height;
};
void PrintTo(const PictureSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }
const PictureSize kPictureSizes[] = {{1, 1},     {7, 5},     {64, 16},   {97, 75},
                                     {176, 144}, {401, 299}, {640, 480}, {1366, 768}};

using EncodedPicture = std::tuple<VideoCase, PictureSize>;
class EncoderPictureSize : public GraphTest, public ::testing::WithParamInterface<EncodedPicture> {};

// Every encoder at every such size sends each picture, and a viewer gets it
// back at the sender's size and shape: the pattern in its place, whatever
// size the codec's frames have.
TEST_P(EncoderPictureSize, ViewerGetsEveryPictureAtTheSendersSize) {
  const auto& [c, size] = GetParam();
  const CodecEntry* codec = findVideoCodec(c.subtype);
  ASSERT_NE(codec, nullptr);
  if (!hasEncoder(*codec)) GTEST_SKIP() << "no encoder in this FFmpeg build";
  com::ComPtr<CFrameRenderer> viewer(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  ASSERT_TRUE(connectPatternThroughEncoder(*this, size.width, size.height, codec->encoderClsid, viewer.get()));
  ASSERT_TRUE(runToCompletion(1)) << "the stream did not run";
  EXPECT_EQ(viewer->rendered(), kFrames);
  ASSERT_EQ(connectedSize(*viewer.get()), (std::pair<LONG, LONG>(size.width, size.height)));
  // The pattern in its place; tiny pictures lose their colours' detail
  // (21 dB at 7 x 5).
  EXPECT_GE(psnr(patternDib(size.width, size.height, kFrames - 1), viewer->lastSample()), 20);
}

// An encoder whose codec does not open at the picture's size refuses the
// connection and says why, rather than stopping the graph when it runs: the
// DV encoder offered a frame size DV does not have.
TEST_F(EncoderGraphTest, ACodecThatDoesNotOpenAtTheSizeRefusesTheConnection) {
  static CodecEntry entry = *findVideoCodec(MEDIASUBTYPE_dvsd);  // outlives the graph
  if (!hasEncoder(entry)) GTEST_SKIP() << "no encoder in this FFmpeg build";
  entry.codecId = 0;  // no codec's frame sizes: the picture's, made even
  LogCapture log;
  for (const PictureSize size : {PictureSize{720, 480}, PictureSize{97, 75}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    newGraph();
    auto source = patternSource(size.width, size.height);
    add(source.get(), u"Source");
    HRESULT hr = S_OK;
    com::ComPtr<CVideoEncoderFilter> encoder(new CVideoEncoderFilter(entry, &hr));
    add(encoder.get(), u"Encoder");
    const bool opens = size.width == 720;
    EXPECT_EQ(graph->ConnectDirect(source->OutputPin(), pinOf(encoder.get(), PINDIR_INPUT).get(), nullptr) == S_OK, opens);
    const std::vector<std::string> lines = log.lines();
    if (opens) {
      EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    } else {
      ASSERT_FALSE(lines.empty());
      EXPECT_NE(lines.back().find(std::string(entry.friendlyName) + ": cannot encode pictures of 97x75"),
                std::string::npos)
          << ::testing::PrintToString(lines);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncoderPictureSize,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kPictureSizes)),
                         [](const auto& p) {
                           const PictureSize size = std::get<1>(p.param);
                           return std::string(std::get<0>(p.param).name) + "_" + std::to_string(size.width) + "x" +
                                  std::to_string(size.height);
                         });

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

// A picture of another size than DV's frames comes back at its own size at
// either display resolution: the size of the DV frame does not reach the viewer.
TEST_P(DvDecoderGraph, APictureOfItsOwnSizeKeepsItAtEitherResolution) {
  com::ComPtr<CFrameRenderer> renderer(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  const auto encoded =
      connectPatternThroughEncoder(*this, 97, 75, findVideoCodec(MEDIASUBTYPE_dvsd)->encoderClsid, renderer.get());
  ASSERT_TRUE(encoded);
  auto dv = peerFilter(encoded.get()).as<IIPDVDec>();
  ASSERT_TRUE(dv);
  ASSERT_EQ(dv->put_IPDisplay(GetParam()), S_OK);
  ASSERT_TRUE(runToCompletion(1));
  EXPECT_EQ(connectedSize(*renderer.get()), (std::pair<LONG, LONG>(97, 75)));
  EXPECT_EQ(renderer->rendered(), kFrames);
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
