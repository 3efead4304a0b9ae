// The overlay mixer in the filter graph with streaming base, added and
// pointer sources: the added video follows the pointer while the graph
// runs, and a setter's reconnection through the graph completes.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "counting_source.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "CLayerblendFilter.h"
#include "media_classes.h"
#include "runtime.h"
#include "video_filter_harness.h"

namespace {

using namespace video_filter_testing;
using platform::mediabase::testing::makeRgb24Type;

// These are the same sizes as the other graph tests: a 64 by 48 base and a 16 by 12 added video,
// both 3 bytes per pixel.
constexpr int W = 64, H = 48, AW = 16, AH = 12;

// Whether the added video (200) covers exactly the rectangle at (x, y) from
// the top over the base (10).
bool addedAt(const std::vector<BYTE>& f, int x, int y) {
  // A frame of the wrong size fails first, so the indexing below stays inside it.
  if (f.size() != static_cast<std::size_t>(W * H * 3)) return false;
  for (int row = 0; row < H; ++row)
    for (int col = 0; col < W; ++col) {
      // Buffer rows run bottom-up, so buffer row `row` is `H - 1 - row` counted from the top. Only
      // the first byte of each pixel is compared.
      const int top = H - 1 - row;
      const bool inside = col >= x && col < x + AW && top >= y && top < y + AH;
      if (f[static_cast<std::size_t>((row * W + col) * 3)] != (inside ? 200 : 10)) return false;
    }
  return true;
}

TEST(LayerblendInGraph, FollowsThePointerAndReconnects) {
  // The media classes are registered before the filter graph object is created.
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()), S_OK);
  auto control = graph.as<IMediaControl>();
  // The pointer source's thread reads these while the test thread changes them, so they are
  // atomic.
  std::atomic<float> px{0.5f}, py{0.25f};
  HRESULT hr = S_OK;
  // Each pattern source sends a sample every 5 ms.
  auto base = adopt(new CPatternSource(&hr, makeRgb24Type(W, H), [] { return std::vector<BYTE>(W * H * 3, 10); }, 5ms));
  auto added = adopt(new CPatternSource(&hr, makeRgb24Type(AW, AH), [] { return std::vector<BYTE>(AW * AH * 3, 200); }, 5ms));
  auto pointer = adopt(new CPatternSource(&hr, pointerType(), [&] { return pointerSample(px, py); }, 5ms));
  auto mixer = adopt(new CLayerblendFilter());
  auto renderer = adopt(new CFrameRenderer(&hr));
  ASSERT_EQ(hr, S_OK);
  for (auto [f, name] : {std::pair<IBaseFilter*, const char16_t*>{base.get(), u"base"}, {added.get(), u"added"},
                         {pointer.get(), u"pointer"}, {mixer.get(), u"mixer"}, {renderer.get(), u"renderer"}})
    ASSERT_EQ(graph->AddFilter(f, name), S_OK);
  ASSERT_EQ(graph->ConnectDirect(base->OutputPin(), mixer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(added->OutputPin(), mixer->GetPin(1), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(mixer->GetPin(2), renderer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), mixer->GetPin(3), nullptr), S_OK);

  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // Pointer (0.5, 0.25) puts the top-left corner at 0.5 × 64 = 32 and 0.25 × 48 = 12.
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return addedAt(f, 32, 12); }));
  px = 0.75f;
  py = 0.5f;
  // Pointer (0.75, 0.5) gives 0.75 × 64 = 48 and 0.5 × 48 = 24.
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return addedAt(f, 48, 24); }));
  // The graph is stopped before the setter, so the reconnection it asks for happens on a stopped
  // graph.
  ASSERT_TRUE(SUCCEEDED(control->Stop()));

  // The setter runs on its own thread, and the wait is bounded, so a deadlock fails the test
  // instead of hanging it.
  auto done = std::async(std::launch::async, [&] { return mixer->setTimestampSource(TimestampSourceOwn); });
  ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(renderer->GetPin(0)->IsConnected());
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // Frames are counted from the current total, so frames rendered before the reconnection do not
  // count.
  const long before = renderer->rendered();
  EXPECT_TRUE(renderer->waitForRendered(before + 3, 3s));
  ASSERT_TRUE(SUCCEEDED(control->Stop()));
  EXPECT_GE(mixer->heldFrameBytes(), std::size_t{2 * W * H * 3 + AW * AH * 3}) << "the blank and base frames, the added";
  // The filters leave the graph one by one, starting from the renderer, and the mixer must then
  // hold no frame bytes.
  for (IBaseFilter* f : std::initializer_list<IBaseFilter*>{renderer.get(), mixer.get(), pointer.get(), added.get(), base.get()})
    graph->RemoveFilter(f);
  // A graph rebuilt for another focus display leaves the mixer out: it holds no picture meanwhile.
  EXPECT_EQ(mixer->heldFrameBytes(), 0u);
}

}  // namespace
