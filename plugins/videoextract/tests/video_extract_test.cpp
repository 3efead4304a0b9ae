// The video extract filter: where the region lies (edges included), and the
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

TEST(ExtractRegion, FollowsThePointAndStaysInsideTheFrame) {
  struct {
    const char* what;
    int inW, inH, outW, outH, x, y;
    ExtractRegion expected;
  } cases[] = {
      {"centred", 320, 240, 176, 144, 160, 120, {72, 48, 176, 144}},
      {"top-left corner", 320, 240, 176, 144, 0, 0, {0, 0, 176, 144}},
      {"bottom-right corner", 320, 240, 176, 144, 319, 239, {144, 96, 176, 144}},
      {"beyond the frame", 320, 240, 176, 144, 5000, -5000, {144, 0, 176, 144}},
      {"left edge, middle height", 320, 240, 100, 100, 10, 120, {0, 70, 100, 100}},
      {"output as large as the frame", 176, 144, 176, 144, 20, 130, {0, 0, 176, 144}},
      {"output larger than the frame", 160, 120, 320, 240, 50, 50, {0, 0, 160, 120}},
      {"wider only", 100, 300, 200, 50, 90, 290, {0, 250, 100, 50}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(extractRegion(c.inW, c.inH, c.outW, c.outH, c.x, c.y), c.expected) << c.what;
}

// Each pixel holds its own coordinates: B = x, G = y, R = 7.
platform::text::Bitmap coordinateFrame(int w, int h) {
  platform::text::Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, {7, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)});
  return b;
}

TEST(ExtractRegion, CopiesOneToOneOrScalesUp) {
  auto in = coordinateFrame(40, 30);
  platform::text::Bitmap out(10, 8);
  copyRegion(in.view(), extractRegion(40, 30, 10, 8, 39, 29), out.view());
  EXPECT_EQ(out.pixel(0, 0), (platform::text::Colour{7, 22, 30}));
  EXPECT_EQ(out.pixel(9, 7), (platform::text::Colour{7, 29, 39}));
  platform::text::Bitmap big(80, 60);
  copyRegion(in.view(), extractRegion(40, 30, 80, 60, 0, 0), big.view());
  EXPECT_EQ(big.pixel(79, 59), (platform::text::Colour{7, 29, 39}));
  EXPECT_EQ(big.pixel(2, 2), (platform::text::Colour{7, 1, 1}));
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
  // Centre (100, 75): region from (20, 15).
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) {
    return f.size() == 160u * 120u * 3u && at(f, 160, 120, 0, 0) == std::make_pair(20, 15);
  }));
  // Bottom-right corner: the region ends at the frame's edge.
  px = 1.0f;
  py = 1.0f;
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return at(f, 160, 120, 159, 119) == std::make_pair(199, 149); }));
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
