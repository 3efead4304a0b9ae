// The video extract filter: where the region lies (over the edges too), and the
// filter in a graph following the pointer.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "counting_source.h"
#include "extract_region.h"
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

TEST(VideoExtract, FollowsThePointerInAGraph) {
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
            S_OK);
  auto control = graph.as<IMediaControl>();
  std::atomic<float> px{0.5f}, py{0.5f};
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
    return f.size() == 160u * 120u * 3u && at(f, 160, 120, 0, 0) == std::make_pair(100, 75);
  }));
  // Products in single precision, as the sender's focus frame forms them:
  // 0.9f of 200 and 150 give 180 and 135 (179 and 134 in double). The region
  // keeps its place over the edges; the rest is black.
  px = 0.9f;
  py = 0.9f;
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) {
    return at(f, 160, 120, 0, 0) == std::make_pair(180, 135) && at(f, 160, 120, 19, 14) == std::make_pair(199, 149) &&
           at(f, 160, 120, 20, 0) == std::make_pair(0, 0) && at(f, 160, 120, 0, 15) == std::make_pair(0, 0);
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
