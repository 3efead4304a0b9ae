// Files play through the file source, the splitter and the decoders that
// intelligent connect inserts; names that are not local regular files are
// refused.
#include <sys/stat.h>

#include "device_interfaces.h"
#include "graph_fixture.h"
#include "sysfilters_ids.h"
#include "test_clip.h"

namespace platform::sysfilters::testing {
namespace {

// Fixture over GraphTest that adds a file source loader and a helper that writes a clip and wires
// it to a video and an audio renderer.
class PlaybackTest : public GraphTest {
 protected:
  // A file source with `path` loaded; its Load result in `loaded`.
  com::ComPtr<IBaseFilter> reader(const std::string& path, HRESULT* loaded = nullptr) {
    auto filter = create(CLSID_AsyncReader, u"Async Reader");
    auto source = filter.as<IFileSourceFilter>();
    EXPECT_TRUE(source);
    const std::u16string name(path.begin(), path.end());
    // Without IFileSourceFilter the result is E_NOINTERFACE, so a caller that passes `loaded`
    // still sees a failure and no Load is tried.
    const HRESULT hr = source ? source->Load(name.c_str(), nullptr) : E_NOINTERFACE;
    // A caller that passes `loaded` checks the code itself, as the refusal cases do; otherwise any
    // result but S_OK is a nonfatal failure and the filter is still returned.
    if (loaded)
      *loaded = hr;
    else
      EXPECT_EQ(hr, S_OK);
    return filter;
  }

  // Writes `spec` and connects it: the first stream through the splitter
  // that intelligent connect inserts, the audio behind it.
  void connectClip(const ClipSpec& spec, CFrameRenderer* video, CFrameRenderer* audio) {
    // The extension comes from spec.container, so "avi" gives clip.avi in the fixture's directory.
    const std::string path = (dir / ("clip." + spec.container)).string();
    // A fatal assert here only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test too.
    ASSERT_TRUE(writeClip(path, spec));
    auto source = reader(path);
    add(video, u"Video Renderer");
    add(audio, u"Audio Renderer");
    const auto out = pinOf(source.get(), PINDIR_OUTPUT);
    const bool hasVideo = !spec.videoEncoder.empty();
    // Intelligent connect runs from the source to the video renderer, or straight to the audio
    // renderer for audio-only clips such as WAV and MP3. VFW_S_PARTIAL_RENDER is accepted because
    // the audio stream is still unconnected at this point.
    const HRESULT first = graph->Connect(out.get(), hasVideo ? video->InputPin() : audio->InputPin());
    ASSERT_TRUE(first == S_OK || first == VFW_S_PARTIAL_RENDER) << std::hex << first;
    if (hasVideo) {
      // The filter right after the source is the inserted splitter; its second output pin is
      // connected to the audio renderer, and that connection must give S_OK.
      ASSERT_EQ(graph->Connect(pinOf(peerFilter(out.get()).get(), PINDIR_OUTPUT, 1).get(), audio->InputPin()), S_OK);
    }
  }
};

// Renderer counts are not cleared by Stop, so the totals cover both runs: 2 × 25 pictures = 50,
// and 2 × 44100 frames × 4 bytes = 352800 bytes of PCM.
TEST_F(PlaybackTest, ClipPlaysAgainAfterStop) {
  com::ComPtr<CFrameRenderer> video(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  com::ComPtr<CFrameRenderer> audio(new CFrameRenderer(MEDIATYPE_Audio, MEDIASUBTYPE_PCM));
  ASSERT_NO_FATAL_FAILURE(connectClip({}, video.get(), audio.get()));  // 25 MJPEG pictures, 1 s of PCM
  // The argument matches the number of renderers fed: 2 here, 1 in the audio-only cases below.
  ASSERT_TRUE(runToCompletion(2));
  control->Stop();
  ASSERT_TRUE(runToCompletion(2));
  EXPECT_EQ(video->rendered(), 50);
  EXPECT_EQ(audio->bytes(), 2 * 44100LL * 4);
}

struct ContainerCase {
  const char* name;
  ClipSpec spec;
};

// frames is set to fps, so each clip lasts one second, which the byte window in the test relies
// on.
ClipSpec clip(const char* container, const char* video, const char* audio, int width, int height, int fps,
              int sampleRate) {
  ClipSpec s;
  s.container = container;
  s.videoEncoder = video;
  s.audioEncoder = audio;
  s.width = width;
  s.height = height;
  s.fps = fps;
  s.frames = fps;  // one second
  s.sampleRate = sampleRate;
  return s;
}

// The audio-only entries have an empty video encoder and a 0×0 size, so connectClip sends the
// source straight to the audio renderer.
const ContainerCase kContainers[] = {
    {"AviMjpegPcm", clip("avi", "mjpeg", "pcm_s16le", 320, 240, 25, 44100)},
    {"MpegProgramStream", clip("mpeg", "mpeg1video", "mp2", 320, 240, 25, 44100)},
    {"MpegTransportStream", clip("mpegts", "mpeg2video", "mp2", 320, 240, 25, 48000)},
    {"Mp4H264Mp3", clip("mp4", "libx264", "libmp3lame", 320, 240, 25, 44100)},
    {"DvFile", clip("dv", "dvvideo", "pcm_s16le", 720, 576, 25, 48000)},
    {"WavPcm", clip("wav", "", "pcm_s16le", 0, 0, 25, 44100)},
    {"Mp3File", clip("mp3", "", "libmp3lame", 0, 0, 25, 44100)},
};

class ContainerPlayback : public PlaybackTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ContainerPlayback, EveryStreamPlaysToTheEnd) {
  const ClipSpec& spec = GetParam().spec;
  com::ComPtr<CFrameRenderer> video(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  com::ComPtr<CFrameRenderer> audio(new CFrameRenderer(MEDIATYPE_Audio, MEDIASUBTYPE_PCM));
  ASSERT_NO_FATAL_FAILURE(connectClip(spec, video.get(), audio.get()));
  const bool hasVideo = !spec.videoEncoder.empty();
  ASSERT_TRUE(runToCompletion(hasVideo ? 2 : 1));
  if (hasVideo) {
    EXPECT_EQ(video->rendered(), spec.frames);
    // The last picture is compared with the pattern for index frames − 1 (24 at 25 fps). The 25 dB
    // floor leaves room for lossy codecs.
    EXPECT_GE(psnr(patternDib(spec.width, spec.height, spec.frames - 1), video->lastSample()), 25);
  }
  // One second of audio at 4 bytes per sample frame: 44100 Hz gives 176400 bytes, and the ±10%
  // window is 158760 to 194040 bytes.
  const long long second = spec.sampleRate * 4LL;
  EXPECT_GE(audio->bytes(), second * 9 / 10);
  EXPECT_LE(audio->bytes(), second * 11 / 10);
}

// Each instance is named from ContainerCase::name, such as
// Containers/ContainerPlayback.EveryStreamPlaysToTheEnd/WavPcm.
INSTANTIATE_TEST_SUITE_P(Containers, ContainerPlayback, ::testing::ValuesIn(kContainers),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlaybackTest, RefusesWhatIsNotALocalRegularFile) {
  const std::string fifo = (dir / "fifo").string();
  // A named pipe in the test directory serves as the non-regular file case.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    HRESULT expected;
  };
  // URLs get the same code as a missing local file, while a directory, a FIFO and a device node
  // get E_ACCESSDENIED.
  const Case cases[] = {
      {"http://198.18.0.1/clip.avi", HRESULT_FROM_WIN32(2)},
      {"rtsp://198.18.0.1/stream", HRESULT_FROM_WIN32(2)},
      {(dir / "missing.avi").string(), HRESULT_FROM_WIN32(2)},
      {dir.string(), E_ACCESSDENIED},
      {fifo, E_ACCESSDENIED},
      {"/dev/zero", E_ACCESSDENIED},
  };
  for (const Case& c : cases) {
    // Starts at S_OK so that any mismatch comes from the Load result that reader stores.
    HRESULT loaded = S_OK;
    auto source = reader(c.path, &loaded);
    EXPECT_EQ(loaded, c.expected) << c.path;
    // Nothing to connect: the output offers no type.
    com::ComPtr<CFrameRenderer> video(new CFrameRenderer(GUID_NULL, GUID_NULL));
    add(video.get(), u"Renderer");
    EXPECT_TRUE(FAILED(graph->Connect(pinOf(source.get(), PINDIR_OUTPUT).get(), video->InputPin()))) << c.path;
    // Both filters leave the graph, so the next case's source and renderer are added without this
    // case's.
    graph->RemoveFilter(video.get());
    graph->RemoveFilter(source.get());
  }
}

// The .avi name does not make the file playable: Load must succeed, but no splitter should accept
// the text content.
TEST_F(PlaybackTest, AFileOfNoKnownFormatDoesNotConnect) {
  const std::string path = (dir / "notes.avi").string();
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("not a clip\n", f);
  fclose(f);
  auto source = reader(path);
  com::ComPtr<CFrameRenderer> video(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
  add(video.get(), u"Video Renderer");
  EXPECT_TRUE(FAILED(graph->Connect(pinOf(source.get(), PINDIR_OUTPUT).get(), video->InputPin())));
}

}  // namespace
}  // namespace platform::sysfilters::testing
