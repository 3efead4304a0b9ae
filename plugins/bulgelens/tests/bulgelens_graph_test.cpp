// The zoom in the filter graph with a streaming video and pointer source:
// the region follows the pointer while the graph runs, and a new output size
// set while stopped reconnects the output through the graph.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "CBulgelensFilter.h"
#include "counting_source.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "runtime.h"
#include "video_filter_harness.h"

namespace {

using namespace video_filter_testing;
using platform::mediabase::testing::makeRgb24Type;

// 320 pixels of 3 bytes make rows of 960 bytes, a multiple of 4, so the frame needs no row
// padding.
constexpr int IW = 320, IH = 240;

// Each pixel holds its x in the low 12 bits and its buffer row above them, so an output pixel
// tells where it came from.
std::vector<BYTE> coordinateFrame() {
  std::vector<BYTE> f(IW * IH * 3);
  for (int y = 0; y < IH; ++y)
    for (int x = 0; x < IW; ++x) {
      const std::uint32_t v = static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x);
      BYTE* p = &f[static_cast<std::size_t>((y * IW + x) * 3)];
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
    }
  return f;
}

// Reads back the (x, buffer row) a pixel of an unpadded w-wide frame was copied from.
std::pair<int, int> sourceAt(const std::vector<BYTE>& f, int w, int x, int y) {
  const BYTE* p = &f[static_cast<std::size_t>((y * w + x) * 3)];
  const std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16;
  return {static_cast<int>(v & 0xFFF), static_cast<int>(v >> 12)};
}

TEST(BulgelensInGraph, FollowsThePointerAndReconnectsForANewSize) {
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()), S_OK);
  auto control = graph.as<IMediaControl>();
  // Atomic because the pointer source's lambda reads them on its streaming thread while the test
  // writes them.
  std::atomic<float> px{0.5f}, py{0.5f};
  HRESULT hr = S_OK;
  const auto frame = coordinateFrame();
  // Both sources deliver a sample every 5 ms from their lambdas, which capture frame and the
  // pointer by reference.
  auto video = adopt(new CPatternSource(&hr, makeRgb24Type(IW, IH), [&] { return frame; }, 5ms));
  auto pointer = adopt(new CPatternSource(&hr, pointerType(), [&] { return pointerSample(px, py); }, 5ms));
  auto zoom = adopt(new CBulgelensFilter());
  auto renderer = adopt(new CFrameRenderer(&hr));
  ASSERT_EQ(hr, S_OK);
  zoom->setOutputVideoResolution(3);  // 160 x 120
  zoom->setMaskSize(40, 30);
  ASSERT_EQ(graph->AddFilter(video.get(), u"video"), S_OK);
  ASSERT_EQ(graph->AddFilter(pointer.get(), u"pointer"), S_OK);
  ASSERT_EQ(graph->AddFilter(zoom.get(), u"zoom"), S_OK);
  ASSERT_EQ(graph->AddFilter(renderer.get(), u"renderer"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(video->OutputPin(), zoom->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(zoom->GetPin(1), renderer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), zoom->GetPin(2), nullptr), S_OK);

  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // Region top-left at (160, 120) from the top lands at output (68, 38).
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) {
    // Row 120 from the top with a region 30 high is buffer row 240 - 120 - 30 = 90.
    return f.size() == 160u * 120u * 3u && sourceAt(f, 160, 68, 38) == std::make_pair(160, 90);
  }));
  px = 0.0f;
  py = 0.0f;
  // The region at the top-left corner puts input column 0 of buffer row 239 at the output's
  // top-left pixel, buffer row 119.
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return sourceAt(f, 160, 0, 119) == std::make_pair(0, 239); }));
  ASSERT_TRUE(SUCCEEDED(control->Stop()));

  // The setter asks the graph to reconnect; the graph calls back into the
  // filter on this thread.
  auto done = std::async(std::launch::async, [&] { return zoom->setOutputVideoResolution(4); });
  ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
  // The renderer's pin now carries the type of the new size: the input's own width of 320.
  const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(renderer->GetPin(0)->CurrentMediaType().Format());
  ASSERT_NE(vih, nullptr);
  EXPECT_EQ(vih->bmiHeader.biWidth, IW);
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // Code 4 equals the input's size, so frames pass through byte for byte.
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) { return f == frame; }));
  ASSERT_TRUE(SUCCEEDED(control->Stop()));
  // Removes the filters from the graph before the ComPtrs release them.
  for (IBaseFilter* f : std::initializer_list<IBaseFilter*>{renderer.get(), zoom.get(), pointer.get(), video.get()})
    graph->RemoveFilter(f);
}

}  // namespace
