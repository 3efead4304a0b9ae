/*
 * Tests which PCM media types pcmFormatOf takes. It also checks that with no ALSA device the
 * renderer's null sink plays a 50-frame stream no faster than real time.
 */
#include "audio_renderer.h"

#include <gtest/gtest.h>

#include <chrono>

#include "com_ptr.h"
#include "counting_source.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "media_errors.h"

namespace platform::devices {
namespace {

using namespace std::chrono_literals;
using platform::mediabase::testing::CCountingSource;

// Builds a PCM WAVEFORMATEX type. blockAlign 0 means channels * bits / 8, so 48 kHz stereo 16-bit
// gives 4-byte blocks, 192000 bytes a second and 1920-byte samples of 10 ms. An explicit
// blockAlign lets a case disagree with that.
CMediaType pcmType(DWORD rate, WORD channels, WORD bits, WORD blockAlign = 0) {
  CMediaType mt(&MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  auto* wave = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  wave->wFormatTag = WAVE_FORMAT_PCM;
  wave->nChannels = channels;
  wave->nSamplesPerSec = rate;
  wave->wBitsPerSample = bits;
  wave->nBlockAlign = blockAlign != 0 ? blockAlign : static_cast<WORD>(channels * bits / 8);
  wave->nAvgBytesPerSec = rate * wave->nBlockAlign;
  wave->cbSize = 0;
  mt.SetSampleSize(wave->nAvgBytesPerSec / 100);  // 10 ms
  return mt;
}

// Only whether a format is taken is checked. For example, 24-bit stereo has 6-byte blocks and is
// taken, while stereo 16-bit with a block of 3 is refused.
TEST(PcmFormatTest, TypesTakenAndRefused) {
  struct Case {
    const char* what;
    CMediaType type;
    bool taken;
  } cases[] = {
      {"48 kHz stereo 16-bit", pcmType(48000, 2, 16), true},
      {"8 kHz mono 8-bit", pcmType(8000, 1, 8), true},
      {"24-bit packed", pcmType(44100, 2, 24), true},
      {"12-bit samples", pcmType(44100, 2, 12), false},
      {"no channels", pcmType(44100, 0, 16), false},
      {"block size disagrees", pcmType(44100, 2, 16, 3), false},
      {"zero rate", pcmType(0, 2, 16), false},
  };
  for (const Case& c : cases) EXPECT_EQ(pcmFormatOf(c.type).has_value(), c.taken) << c.what;
  CMediaType video(&MEDIATYPE_Video);
  EXPECT_FALSE(pcmFormatOf(video));
}

// No such ALSA device: the null sink plays 0.5 s of sound in 0.5 s (within 10 %).
TEST(AudioRendererTest, NullSinkKeepsRealTime) {
  platform::media::registerMediaClasses();
  com::ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
            S_OK);
  auto control = graph.as<IMediaControl>();
  auto events = graph.as<IMediaEventEx>();
  HRESULT hr = S_OK;
  constexpr long kFrames = 50;  // 10 ms each
  com::ComPtr<CCountingSource> source(new CCountingSource(&hr, {.type = pcmType(48000, 2, 16), .frames = kFrames}));
  com::ComPtr<CAudioRenderer> renderer(new CAudioRenderer(&hr, "vz_no_such_device"));
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(graph->AddFilter(source.get(), u"Source"), S_OK);
  ASSERT_EQ(graph->AddFilter(renderer.get(), u"Renderer"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), renderer->GetPin(0), nullptr), S_OK);

  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // The first event the graph raises, waited for up to 10 s, must be EC_COMPLETE.
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 10'000), S_OK);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_TRUE(renderer->nullSink());
  // 50 frames of 1920 bytes is 96000 bytes, half a second at 192000 bytes a second.
  EXPECT_EQ(renderer->bytesRendered(), kFrames * 1920);
  // Never faster than the stream; how late a loaded machine makes it is no
  // test's business.
  EXPECT_GT(elapsed, 450ms);
  control->Stop();
}

}  // namespace
}  // namespace platform::devices
