// The video extract filter: where the region lies (over the edges too), and the
// filter in a graph following the pointer.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>

#include "counting_source.h"
#include "extract_region.h"
#include "fake_graph.h"
#include "memory_stream.h"
#include "source_run.h"
#include "video_extract_filter.h"
#include "video_frame_format.h"

namespace {

using namespace ownvideo_testing;
using platform::mediabase::testing::makeRgb24Type;

// Each pixel holds its own coordinates: B = x, G = y, R = 7.
platform::text::Bitmap coordinateFrame(int w, int h) {
  platform::text::Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, {7, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)});
  return b;
}

constexpr platform::text::Colour kBlack{0, 0, 0};

// The pixel of a coordinate frame at (x, y), black outside it.
platform::text::Colour frameAt(int w, int h, int x, int y) {
  if (x < 0 || y < 0 || x >= w || y >= h) return kBlack;
  return {7, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)};
}

TEST(ExtractRegion, KeepsItsPlaceAndSizeAtTheEdges) {
  struct {
    const char* what;
    int outW, outH, left, top;
  } cases[] = {
      {"inside", 16, 12, 20, 10},
      {"at the top-left corner", 16, 12, 0, 0},
      {"over the right and bottom edges", 16, 12, 30, 25},
      {"over the left and top edges", 16, 12, -5, -3},
      {"wholly outside", 16, 12, 500, -500},
      {"larger than the frame", 60, 40, -10, -5},
      {"one pixel", 1, 1, 39, 29},
  };
  auto in = coordinateFrame(40, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::text::Bitmap out(c.outW, c.outH);
    out.fill({1, 2, 3});
    copyRegion(in.view(), c.left, c.top, out.view());
    int wrong = 0;
    for (int y = 0; y < c.outH; ++y)
      for (int x = 0; x < c.outW; ++x) wrong += out.pixel(x, y) != frameAt(40, 30, c.left + x, c.top + y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(VideoExtract, GetterAnswersTheSetterAndTheCodeIsSaved) {
  auto filter = adopt(new CVideoExtractFilter());
  for (int code : {1, 4, 16, -2, 33}) {
    int got = -9;
    filter->setOutputVideoResolution(code);
    filter->getOutputVideoResolution(&got);
    EXPECT_EQ(got, code);
  }
  filter->setOutputVideoResolution(6);
  auto stream = memoryStream();
  ASSERT_EQ(filter->Save(stream.get(), TRUE), S_OK);
  auto copy = adopt(new CVideoExtractFilter());
  auto in = memoryStream(stream->bytes());
  ASSERT_EQ(copy->Load(in.get()), S_OK);
  int code = 0;
  copy->getOutputVideoResolution(&code);
  EXPECT_EQ(code, 6);
}

TEST(VideoExtract, PinsByDirection) {
  auto filter = adopt(new CVideoExtractFilter());
  PIN_DIRECTION d{};
  filter->GetPin(0)->QueryDirection(&d);
  EXPECT_EQ(d, PINDIR_INPUT);
  filter->GetPin(1)->QueryDirection(&d);
  EXPECT_EQ(d, PINDIR_OUTPUT);
  filter->GetPin(2)->QueryDirection(&d);
  EXPECT_EQ(d, PINDIR_INPUT);
  EXPECT_EQ(filter->GetPin(3), nullptr);
}

// The B and G of output pixel (x, y from the top) of a w-wide frame.
std::pair<int, int> at(const std::vector<BYTE>& f, int w, int h, int x, int y) {
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  const BYTE* p = &f[static_cast<std::size_t>(h - 1 - y) * stride + 3 * static_cast<std::size_t>(x)];
  return {p[0], p[1]};
}

// The clock's 320 x 240 picture, the region QCIF (176 x 144), samples
// pushed into the filter's pins: each pixel of the picture names its
// column (low 12 bits) and row from the top (above).
class ExtractAtThePointer : public ::testing::Test {
 protected:
  static constexpr int W = 320, H = 240, RW = 176, RH = 144;

  void SetUp() override {
    HRESULT hr = S_OK;
    graph = adopt(new platform::mediabase::testing::CFakeGraph());
    platform::mediabase::testing::CountingSourceOptions o;
    o.type = makeRgb24Type(W, H);
    video = adopt(new platform::mediabase::testing::CCountingSource(&hr, o));
    o.type = pointerType();
    pointer = adopt(new platform::mediabase::testing::CCountingSource(&hr, o));
    renderer = adopt(new CFrameRenderer(&hr));
    ASSERT_EQ(hr, S_OK);
    for (CBaseFilter* f : std::initializer_list<CBaseFilter*>{renderer.get(), filter.get(), video.get(), pointer.get()})
      ASSERT_EQ(graph->AddFilter(f, u"f"), S_OK);
    filter->setOutputVideoResolution(1);
    ASSERT_EQ(graph->ConnectDirect(video->OutputPin(), filter->GetPin(0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(filter->GetPin(1), renderer->GetPin(0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), filter->GetPin(2), nullptr), S_OK);
    for (CBaseFilter* f : {static_cast<CBaseFilter*>(renderer.get()), static_cast<CBaseFilter*>(filter.get())}) {
      ASSERT_EQ(f->Pause(), S_OK);
      ASSERT_EQ(f->Run(0), S_OK);
    }
  }
  void TearDown() override { EXPECT_TRUE(graph->stopThenClear({renderer.get(), filter.get()})); }

  static std::vector<BYTE> picture() {
    std::vector<BYTE> f(W * H * 3);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::uint32_t v = static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x);
        BYTE* p = &f[static_cast<std::size_t>(((H - 1 - y) * W + x) * 3)];
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
      }
    return f;
  }
  // The picture's column and row (from the top) that region pixel (u, v)
  // shows; -1, -1 for black.
  static std::pair<int, int> shown(const std::vector<BYTE>& region, int u, int v) {
    const BYTE* p = &region[static_cast<std::size_t>(((RH - 1 - v) * RW + u) * 3)];
    const std::uint32_t value = p[0] | p[1] << 8 | p[2] << 16;
    if (value == 0 && (u != 0 || v != 0)) return {-1, -1};
    return {static_cast<int>(value & 0xFFF), static_cast<int>(value >> 12)};
  }

  // The region cut from the next picture after the pointer's `sample`.
  std::vector<BYTE> cutAfter(const std::vector<BYTE>& sample) {
    EXPECT_EQ(pusher.push(filter->GetPin(2), sample), S_OK);
    const long before = renderer->rendered();
    EXPECT_EQ(frames.push(filter->GetPin(0), picture()), S_OK);
    EXPECT_TRUE(renderer->waitForRendered(before + 1, 5s));
    return renderer->lastFrame();
  }

  ComPtr<platform::mediabase::testing::CFakeGraph> graph;
  ComPtr<CVideoExtractFilter> filter = adopt(new CVideoExtractFilter());
  ComPtr<platform::mediabase::testing::CCountingSource> video, pointer;
  ComPtr<CFrameRenderer> renderer;
  SamplePusher pusher{1024}, frames{W * H * 3};
};

// Wherever the presenter's pointer goes, viewers see a whole region of the
// picture: at the pointer, moved as little as needed to lie inside it, and
// where it last was while the pointer is off the picture; centred until the
// pointer was over it. Each row follows the one before.
TEST_F(ExtractAtThePointer, AWholeRegionOfThePictureWhereverThePointerIs) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    float x, y;  // normalised; NaN: a sample without a position
    int left, top;
  } cases[] = {
      {"away since the start", -0.3f, 0.5f, 72, 48},
      {"no position yet", kNaN, kNaN, 72, 48},
      {"inside", 0.25f, 0.25f, 80, 60},
      // trunc(320 x 0.45f) and trunc(240 x 0.35f) in single precision, as the
      // sender's focus frame forms them (143 and 83 in double).
      {"inside, products in single precision", 0.45f, 0.35f, 144, 84},
      {"in the middle", 0.5f, 0.5f, 144, 96},
      {"at the left edge", 0.0f, 0.3f, 0, 72},
      {"at the right edge", 0.999f, 0.3f, 144, 72},
      {"at the top edge", 0.3f, 0.0f, 96, 0},
      {"at the bottom edge", 0.3f, 0.999f, 96, 96},
      {"in the top-left corner", 0.0f, 0.0f, 0, 0},
      {"in the top-right corner", 0.999f, 0.0f, 144, 0},
      {"in the bottom-left corner", 0.0f, 0.999f, 0, 96},
      {"in the bottom-right corner", 0.999f, 0.999f, 144, 96},
      {"back inside", 0.25f, 0.25f, 80, 60},
      {"off the left side", -0.01f, 0.5f, 80, 60},
      {"off the right side", 1.0f, 0.5f, 80, 60},
      {"off the top", 0.5f, -0.2f, 80, 60},
      {"off the bottom", 0.5f, 1.5f, 80, 60},
      {"far away", -40.0f, 1e30f, 80, 60},
      {"a sample without a position", kNaN, kNaN, 80, 60},
      {"a position that is no number", kNaN, 0.5f, 80, 60},
      {"over the picture again", 0.6f, 0.1f, 144, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool positioned = !(std::isnan(c.x) && std::isnan(c.y));
    const auto region = cutAfter(positioned ? pointerSample(c.x, c.y) : pointerSampleWithoutPosition());
    ASSERT_EQ(region.size(), static_cast<std::size_t>(RW * RH * 3));
    int wrong = 0;
    for (int v = 0; v < RH; ++v)
      for (int u = 0; u < RW; ++u) wrong += shown(region, u, v) != std::make_pair(c.left + u, c.top + v);
    EXPECT_EQ(wrong, 0) << "region at " << shown(region, 0, 0).first << ", " << shown(region, 0, 0).second;
  }
}

TEST(VideoExtract, FollowsThePointerInAGraph) {
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
            S_OK);
  auto control = graph.as<IMediaControl>();
  std::atomic<float> px{0.1f}, py{0.1f};
  HRESULT hr = S_OK;
  const auto frame = coordinateFrame(200, 150);
  const std::vector<BYTE> bytes(frame.data(), frame.data() + frame.size());
  auto video = adopt(new CPatternSource(&hr, makeRgb24Type(200, 150), [&] { return bytes; }, 5ms));
  auto pointer = adopt(new CPatternSource(&hr, pointerType(), [&] { return pointerSample(px, py); }, 5ms));
  auto extract = adopt(new CVideoExtractFilter());
  auto renderer = adopt(new CFrameRenderer(&hr));
  ASSERT_EQ(hr, S_OK);
  extract->setOutputVideoResolution(3);  // 160 x 120
  ASSERT_EQ(graph->AddFilter(video.get(), u"video"), S_OK);
  ASSERT_EQ(graph->AddFilter(pointer.get(), u"pointer"), S_OK);
  ASSERT_EQ(graph->AddFilter(extract.get(), u"extract"), S_OK);
  ASSERT_EQ(graph->AddFilter(renderer.get(), u"renderer"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(video->OutputPin(), extract->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(extract->GetPin(1), renderer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), extract->GetPin(2), nullptr), S_OK);

  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // The region's top-left corner at the pointer.
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) {
    return f.size() == 160u * 120u * 3u && at(f, 160, 120, 0, 0) == std::make_pair(20, 15);
  }));
  // Near the bottom-right corner: moved inside, up to the picture's last pixel.
  px = 0.9f;
  py = 0.9f;
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) {
    return at(f, 160, 120, 0, 0) == std::make_pair(40, 30) && at(f, 160, 120, 159, 119) == std::make_pair(199, 149);
  }));
  px = 0.0f;
  py = 0.0f;
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return at(f, 160, 120, 0, 0) == std::make_pair(0, 0); }));
  ASSERT_TRUE(SUCCEEDED(control->Stop()));

  // A new size reconnects the output through the graph.
  auto done = std::async(std::launch::async, [&] { return extract->setOutputVideoResolution(0); });
  ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
  VideoFrameFormat out;
  ASSERT_TRUE(readVideoFrameFormat(renderer->GetPin(0)->CurrentMediaType(), out));
  EXPECT_EQ(out.width, 128);
  EXPECT_EQ(out.height, 96);
}

}  // namespace
