// The DV splitter: interleaved DV frames give their pictures (decoded by the
// DV decoder that intelligent connect inserts) and their sound.
#include <cstring>
#include <fstream>
#include <iterator>

#include "graph_fixture.h"
#include "media_formats.h"
#include "rgb_converter.h"
#include "sysfilters_ids.h"
#include "test_clip.h"

namespace platform::sysfilters::testing {
namespace {

// 144000 bytes is one 625-line frame: 12 DIF sequences of 12000 bytes each.
constexpr long kFrameSize = 144000;  // 625/50
constexpr int kFrames = 25;

class DvSplitterTest : public GraphTest {};

TEST_F(DvSplitterTest, FramesGivePicturesAndSound) {
  // One second of 625/50 DV with 48 kHz stereo, written by the DV muxer.
  const std::string path = (dir / "clip.dv").string();
  ClipSpec spec;
  spec.container = "dv";
  spec.videoEncoder = "dvvideo";
  spec.width = 720;
  spec.height = 576;
  spec.fps = 25;
  spec.frames = kFrames;
  spec.sampleRate = 48000;
  ASSERT_TRUE(writeClip(path, spec));
  std::ifstream in(path, std::ios::binary);
  const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The DV muxer writes frames back to back, so frame n starts at n × 144000, and the file must
  // hold all 25.
  ASSERT_GE(file.size(), static_cast<std::size_t>(kFrameSize) * kFrames);

  CMediaType dv;
  dv.SetType(&MEDIATYPE_Interleaved);
  dv.SetSubtype(&MEDIASUBTYPE_dvsd);
  dv.SetFormatType(&FORMAT_DvInfo);
  DVINFO info{};
  info.dwDVVAuxSrc = 1u << 21;  // 50 Hz system
  dv.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof info);
  dv.SetSampleSize(kFrameSize);
  // Each sample is one whole frame copied out of the file, and samples are 400'000 (40 ms) apart,
  // matching 25 frames a second.
  com::ComPtr<CPatternSource> source(
      new CPatternSource(dv, kFrames, 400'000, kFrameSize, [&](long n, BYTE* data, long) {
        std::memcpy(data, file.data() + static_cast<std::size_t>(n) * kFrameSize, kFrameSize);
        return kFrameSize;
      }));
  add(source.get(), u"Camcorder");
  auto splitter = create(CLSID_DVSplitter, u"DVSplitter");
  com::ComPtr<CFrameRenderer> video(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  com::ComPtr<CFrameRenderer> audio(new CFrameRenderer(MEDIATYPE_Audio, MEDIASUBTYPE_PCM));
  add(video.get(), u"Video");
  add(audio.get(), u"Audio");
  // The source goes straight into the splitter. Intelligent connect then adds whatever each output
  // needs to reach RGB24 (output 0) or PCM (output 1).
  ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), pinOf(splitter.get(), PINDIR_INPUT).get(), nullptr), S_OK);
  ASSERT_EQ(graph->Connect(pinOf(splitter.get(), PINDIR_OUTPUT, 0).get(), video->InputPin()), S_OK);
  ASSERT_EQ(graph->Connect(pinOf(splitter.get(), PINDIR_OUTPUT, 1).get(), audio->InputPin()), S_OK);
  ASSERT_TRUE(runToCompletion(2));

  EXPECT_EQ(video->rendered(), kFrames);
  // The last picture is compared with the pattern the clip was made from, so both the DV encoding
  // and the decoding must stay within 28 dB.
  EXPECT_GE(psnr(patternDib(720, 576, kFrames - 1), video->lastSample()), 28);
  // 1920 stereo samples per frame at 48 kHz and 25 frames per second.
  EXPECT_EQ(audio->bytes(), 1920LL * 4 * kFrames);
}

// The splitter's input is never connected here, so connecting its first output, even to a renderer
// built with null major type and subtype, must fail.
TEST_F(DvSplitterTest, OutputsWaitForTheInput) {
  auto splitter = create(CLSID_DVSplitter, u"DVSplitter");
  com::ComPtr<CFrameRenderer> video(new CFrameRenderer(GUID_NULL, GUID_NULL));
  add(video.get(), u"Video");
  EXPECT_TRUE(FAILED(graph->ConnectDirect(pinOf(splitter.get(), PINDIR_OUTPUT, 0).get(), video->InputPin(), nullptr)));
}

}  // namespace
}  // namespace platform::sysfilters::testing
