// The pointer mixer: its settings and shapes, its pointer inputs, and
// pointers, loci and phrases drawn into video in a graph.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "bmp_file.h"
#include "counting_source.h"
#include "memory_stream.h"
#include "pointer_mixer_filter.h"
#include "source_run.h"

namespace {

namespace fs = std::filesystem;
using namespace ownvideo_testing;
using platform::mediabase::testing::makeRgb24Type;
using platform::text::Bitmap;
using platform::text::Colour;

// The buffer is first filled with 'x', so an empty result shows that the getter itself wrote the
// terminating zero and that no zeroed stack was read.
std::string shapeName(IvzPointerMixer* m, unsigned i) {
  char name[IvzPointerMixer::kNameBufferSize];
  std::memset(name, 'x', sizeof name);
  m->getPointerShapeName(i, name);
  return name;
}

// Each value comes back through its getter. The saved stream must be exactly kSavedFieldsSize
// bytes past its first 24, and a fresh filter loaded from it answers the same window and shape
// sizes.
TEST(PointerMixer, GettersAnswerWhatTheSettersStored) {
  auto mixer = adopt(new CPointerMixerFilter());
  float a = -1, b = -1;
  mixer->setWindowPosition(3.5f, -2.0f);
  mixer->getWindowPosition(&a, &b);
  EXPECT_EQ(a, 3.5f);
  EXPECT_EQ(b, -2.0f);
  mixer->setWindowSize(640.0f, 480.0f);
  mixer->getWindowSize(&a, &b);
  EXPECT_EQ(a, 640.0f);
  EXPECT_EQ(b, 480.0f);
  int v = 0;
  mixer->setShapeSize(24);
  mixer->getShapeSize(&v);
  EXPECT_EQ(v, 24);
  mixer->setPhraseFontSize(200);
  mixer->getPhraseFontSize(&v);
  EXPECT_EQ(v, 200);

  auto stream = memoryStream();
  ASSERT_EQ(mixer->Save(stream.get(), TRUE), S_OK);
  EXPECT_EQ(stream->bytes().size(), 24u + CPointerMixerFilter::kSavedFieldsSize);
  auto copy = adopt(new CPointerMixerFilter());
  auto in = memoryStream(stream->bytes());
  ASSERT_EQ(copy->Load(in.get()), S_OK);
  copy->getWindowSize(&a, &b);
  EXPECT_EQ(a, 640.0f);
  copy->getShapeSize(&v);
  EXPECT_EQ(v, 24);
}

// Each test gets a fresh mixer and its own temporary directory, which TearDown removes; bitmap()
// writes a solid w x h BMP there and returns its path.
class PointerShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at once from sharing or removing
    // each other's directory.
    _dir = fs::temp_directory_path() / ("pointermixer_test_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  std::string bitmap(const char* name, int w, int h) {
    Bitmap b(w, h);
    b.fill({1, 2, 3});
    EXPECT_TRUE(platform::text::writeBmp(_dir / name, b));
    return (_dir / name).string();
  }
  fs::path _dir;
  ComPtr<CPointerMixerFilter> _mixer = adopt(new CPointerMixerFilter());
};

// The six drawn shapes take indices 0 to 5, and a bitmap added by path becomes index 6, named by
// that path. A missing file, a directory and a 300-pixel-wide bitmap fail with E_FAIL, a null path
// fails with E_INVALIDARG, and none of them adds to the count.
TEST_F(PointerShapesTest, AddedShapesFollowTheSixDrawnOnes) {
  unsigned count = 0;
  _mixer->getNumPointerShape(&count);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(shapeName(_mixer.get(), 2), "Circle");
  const std::string pencil = bitmap("pencil.bmp", 32, 32);
  EXPECT_EQ(_mixer->addPointerShape(pencil.c_str()), S_OK);
  EXPECT_EQ(_mixer->addPointerShape((_dir / "missing.bmp").c_str()), E_FAIL);
  EXPECT_EQ(_mixer->addPointerShape(_dir.c_str()), E_FAIL);                          // a directory
  EXPECT_EQ(_mixer->addPointerShape(bitmap("huge.bmp", 300, 10).c_str()), E_FAIL);  // too large
  EXPECT_EQ(_mixer->addPointerShape(nullptr), E_INVALIDARG);
  _mixer->getNumPointerShape(&count);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(shapeName(_mixer.get(), 6), pencil);
  // An index past the last shape gives an empty name.
  EXPECT_EQ(shapeName(_mixer.get(), 7), "");

  _mixer->setPointerShapeOrigin(6, 0, 32);
  _mixer->setPointerShapeOrigin(9, 5, 5);  // out of range: ignored
  int x = -1, y = -1;
  _mixer->getPointerShapeOrigin(6, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 32);
  x = y = 77;
  _mixer->getPointerShapeOrigin(9, &x, &y);
  // The sum can only be 154 here if neither output was written, because both started at 77.
  EXPECT_EQ(x + y, 154);  // untouched

  _mixer->setPointerShapeName(6, "pencil");
  EXPECT_EQ(shapeName(_mixer.get(), 6), "pencil");
  // A null name empties the name, and this works on a drawn shape too.
  _mixer->setPointerShapeName(0, nullptr);
  EXPECT_EQ(shapeName(_mixer.get(), 0), "");

  _mixer->removePointerShape(2);  // drawn shapes stay
  _mixer->getNumPointerShape(&count);
  EXPECT_EQ(count, 7u);
  // Only an added shape can be removed, and removing it brings the count back to six.
  _mixer->removePointerShape(6);
  _mixer->getNumPointerShape(&count);
  EXPECT_EQ(count, 6u);
}

// The mixer starts with three pins: 0 for video in, 1 for the output and 2 for the first pointer
// input. Each connection to the last pointer pin adds one more, so two connections give five pins,
// and getNumPointerInput counts three, the unconnected spare included.
TEST(PointerMixer, ConnectingTheLastPointerInputAddsTheNext) {
  HRESULT hr = S_OK;
  auto mixer = adopt(new CPointerMixerFilter());
  EXPECT_EQ(mixer->GetPinCount(), 3);
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
            S_OK);
  auto p1 = adopt(new CPatternSource(&hr, pointerType(), [] { return pointerSample(0, 0); }, 5ms));
  auto p2 = adopt(new CPatternSource(&hr, pointerType(), [] { return pointerSample(0, 0); }, 5ms));
  ASSERT_EQ(graph->AddFilter(mixer.get(), u"mixer"), S_OK);
  ASSERT_EQ(graph->AddFilter(p1.get(), u"p1"), S_OK);
  ASSERT_EQ(graph->AddFilter(p2.get(), u"p2"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(p1->OutputPin(), mixer->GetPin(2), nullptr), S_OK);
  EXPECT_EQ(mixer->GetPinCount(), 4);
  ASSERT_EQ(graph->ConnectDirect(p2->OutputPin(), mixer->GetPin(3), nullptr), S_OK);
  EXPECT_EQ(mixer->GetPinCount(), 5);
  unsigned inputs = 0;
  mixer->getNumPointerInput(&inputs);
  EXPECT_EQ(inputs, 3u);
  IPin* found = nullptr;
  ASSERT_EQ(mixer->FindPin(u"PointerIn2", &found), S_OK);
  EXPECT_EQ(found, static_cast<IPin*>(mixer->GetPin(3)));
  // FindPin hands back a referenced pin, so the test releases it.
  found->Release();
  // A video type is refused on a pointer input.
  auto video = adopt(new CPatternSource(&hr, makeRgb24Type(8, 8), [] { return std::vector<BYTE>(192); }, 5ms));
  ASSERT_EQ(graph->AddFilter(video.get(), u"video"), S_OK);
  // Pin 4 is the spare pointer input created by the second connection, and it must refuse RGB24.
  EXPECT_NE(graph->ConnectDirect(video->OutputPin(), mixer->GetPin(4), nullptr), S_OK);
}

// What one participant's pointer stream says.
struct PointerScript {
  // The source's streaming thread (through next) and the test thread (when it edits the record)
  // both use this lock.
  std::mutex lock;
  PointerRecord record;
  // Each sample is a full serialisation of the record as it stands, so a change made under the
  // lock shows in the next sample.
  std::vector<BYTE> next() {
    std::lock_guard guard(lock);
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    record.writeFull(&data, &length);
    return {data, data + length};
  }
};

// In an RGB24 bottom-up DIB, rows are padded to a multiple of 4 bytes, the first row in memory is
// the bottom line, and each pixel is stored as B, G, R. For W 160 the stride is 480, so (40, 60)
// with H 120 reads bytes 59 * 480 + 120 onward.
Colour pixelAt(const std::vector<BYTE>& f, int w, int h, int x, int y) {
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  const BYTE* p = &f[static_cast<std::size_t>(h - 1 - y) * stride + 3 * static_cast<std::size_t>(x)];
  return {p[2], p[1], p[0]};
}

// Two pointer streams and one grey video feed the mixer, and each check waits on the renderer for
// a frame that matches. Normalised positions scale by 160 x 120 until a window is set.
TEST(PointerMixer, DrawsShapeLocusAndPhraseWhereTheRecordsSay) {
  constexpr int W = 160, H = 120;
  constexpr Colour kGrey{40, 40, 40}, kRed{255, 0, 0}, kGreen{0, 255, 0};
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
            S_OK);
  HRESULT hr = S_OK;
  Bitmap grey(W, H);
  grey.fill(kGrey);
  const std::vector<BYTE> frame(grey.data(), grey.data() + grey.size());
  auto video = adopt(new CPatternSource(&hr, makeRgb24Type(W, H), [&] { return frame; }, 5ms));
  PointerScript first, second;
  const std::uint8_t red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
  first.record.setPointerColor(red);
  first.record.setPointerShape(PointerShapeSquare);
  first.record.setNormalizedPosition(0.25f, 0.5f);  // (40, 60)
  second.record.setPointerColor(green);
  second.record.setPointerShape(PointerShapeCircle);
  second.record.setNormalizedPosition(0.75f, 0.25f);  // (120, 30)
  auto p1 = adopt(new CPatternSource(&hr, pointerType(), [&] { return first.next(); }, 5ms));
  auto p2 = adopt(new CPatternSource(&hr, pointerType(), [&] { return second.next(); }, 5ms));
  auto mixer = adopt(new CPointerMixerFilter());
  auto renderer = adopt(new CFrameRenderer(&hr));
  ASSERT_EQ(hr, S_OK);
  for (auto [filter, name] : {std::pair<IBaseFilter*, const char16_t*>{video.get(), u"video"},
                              {p1.get(), u"p1"}, {p2.get(), u"p2"}, {mixer.get(), u"mixer"},
                              {renderer.get(), u"renderer"}})
    ASSERT_EQ(graph->AddFilter(filter, name), S_OK);
  ASSERT_EQ(graph->ConnectDirect(video->OutputPin(), mixer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(mixer->GetPin(1), renderer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(p1->OutputPin(), mixer->GetPin(2), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(p2->OutputPin(), mixer->GetPin(3), nullptr), S_OK);
  auto control = graph.as<IMediaControl>();
  ASSERT_TRUE(SUCCEEDED(control->Run()));

  // Both shapes at their places, the video elsewhere.
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) {
    // The size check proves that the output keeps the input's size. (5, 5) is far from both
    // pointers, so it must still be the video's grey.
    return f.size() == grey.size() && pixelAt(f, W, H, 40, 60) == kRed && pixelAt(f, W, H, 120, 30) == kGreen &&
           pixelAt(f, W, H, 5, 5) == kGrey;
  }));

  // The first participant draws a horizontal locus 3 pixels wide from x 16 to 64 at y 96.
  {
    std::lock_guard guard(first.lock);
    first.record.setLocusOn(true);
    first.record.setDrawing(true);
    first.record.setLocusWidth(3);
    // (0.1, 0.8) on 160 x 120 gives (16, 96), where the locus starts.
    first.record.setNormalizedPosition(0.1f, 0.8f);
  }
  // The locus starts where the mixer first sees the pointer drawing: wait
  // until the pointer shows there before it moves on.
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) { return pixelAt(f, W, H, 16, 96) == kRed; }));
  {
    std::lock_guard guard(first.lock);
    // (0.4, 0.8) gives (64, 96), which ends the locus.
    first.record.setNormalizedPosition(0.4f, 0.8f);
  }
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) {
    // x 30 is away from the square at x 64, so red there comes from the locus. y 95 falls inside
    // its 3-pixel width and y 99 falls outside it.
    return pixelAt(f, W, H, 30, 96) == kRed && pixelAt(f, W, H, 30, 95) == kRed && pixelAt(f, W, H, 30, 99) == kGrey;
  }));

  // Erasing clears it.
  {
    std::lock_guard guard(first.lock);
    first.record.setDrawing(false);
    first.record.setErasing(true);
  }
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) { return pixelAt(f, W, H, 30, 96) == kGrey; }));

  // A pointer without a shape leaves the picture as it is.
  for (const auto& step : {std::pair{PointerShapeNone, kGrey}, {PointerShapeSquare, kRed}}) {
    {
      std::lock_guard guard(first.lock);
      first.record.setPointerShape(step.first);
    }
    const Colour at = step.second;
    // step.first is streamed so that a failure names the shape.
    EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) { return pixelAt(f, W, H, 64, 96) == at; })) << step.first;
  }

  // The second participant's phrase appears right below its pointer on a plate.
  {
    std::lock_guard guard(second.lock);
    second.record.setText("Hello");
    second.record.setPhraseOn(true);
  }
  // The second pointer sits at (120, 30). Inside this box the frame must show both the black plate
  // and green text, without checking exact glyphs.
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) {
    int plate = 0, text = 0;
    for (int y = 46; y < 70; ++y)
      for (int x = 134; x < 159; ++x) {
        const Colour c = pixelAt(f, W, H, x, y);
        plate += c == Colour{0, 0, 0};
        text += c == kGreen;
      }
    return plate > 0 && text > 0;
  }));

  // A window set: positions are in the window's units, and the window spans
  // the frame. The receiver engine gives its pointers in pixels of the
  // video and the window as the video's size: pixels land where they say.
  mixer->setWindowSize(static_cast<float>(W), static_cast<float>(H));
  {
    std::lock_guard guard(first.lock);
    first.record.setNormalizedPosition(100.0f, 20.0f);
  }
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) { return pixelAt(f, W, H, 100, 20) == kRed; }));
  // A window of half the frame from (20, 10): (60, 40) lands at (80, 60).
  mixer->setWindowPosition(20.0f, 10.0f);
  mixer->setWindowSize(W / 2.0f, H / 2.0f);
  {
    std::lock_guard guard(first.lock);
    first.record.setNormalizedPosition(60.0f, 40.0f);
  }
  // (60 - 20) * 160 / 80 = 80 and (40 - 10) * 120 / 60 = 60. The old spot (100, 20) must no longer
  // be red, which shows that the pointer moved and was not drawn twice.
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) {
    return pixelAt(f, W, H, 80, 60) == kRed && pixelAt(f, W, H, 100, 20) != kRed;
  }));
  ASSERT_TRUE(SUCCEEDED(control->Stop()));
}

}  // namespace
