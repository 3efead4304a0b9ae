// Filters built on the base classes streaming through a real graph: end of
// stream, stopping while the renderer waits for a sample's time, restarting.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "com_ptr.h"
#include "copy_transform.h"
#include "counting_renderer.h"
#include "counting_source.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "runtime.h"

namespace platform::media {
namespace {

using namespace mediabase::testing;
using namespace std::chrono_literals;

constexpr REFERENCE_TIME kFrameTime = 100'000;  // 10 ms

class GraphStreamingTest : public ::testing::Test {
 protected:
  void build(CountingSourceOptions options) {
    registerMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
              S_OK);
    control = graph.as<IMediaControl>();
    events = graph.as<IMediaEventEx>();
    HRESULT hr = S_OK;
    source = com::ComPtr<CCountingSource>(new CCountingSource(&hr, std::move(options)));
    copy = com::ComPtr<CCopyTransform>(new CCopyTransform(&hr));
    renderer = com::ComPtr<CCountingRenderer>(new CCountingRenderer(&hr));
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(graph->AddFilter(source.get(), u"Source"), S_OK);
    ASSERT_EQ(graph->AddFilter(copy.get(), u"Copy"), S_OK);
    ASSERT_EQ(graph->AddFilter(renderer.get(), u"Renderer"), S_OK);
    ASSERT_EQ(graph->Connect(source->OutputPin(), copy->GetPin(0)), S_OK);
    ASSERT_EQ(graph->Connect(copy->GetPin(1), renderer->GetPin(0)), S_OK);
  }
  // Stops the graph; false when that did not end in time.
  bool stop() {
    auto done = std::async(std::launch::async, [this] { return control->Stop(); });
    return done.wait_for(10s) == std::future_status::ready && done.get() == S_OK;
  }
  void TearDown() override {
    if (control) {
      EXPECT_TRUE(stop());
    }
  }

  com::ComPtr<IGraphBuilder> graph;
  com::ComPtr<IMediaControl> control;
  com::ComPtr<IMediaEventEx> events;
  com::ComPtr<CCountingSource> source;
  com::ComPtr<CCopyTransform> copy;
  com::ComPtr<CCountingRenderer> renderer;
};

TEST_F(GraphStreamingTest, EndOfStreamGivesOneComplete) {
  build({.frames = 5, .frameTime = kFrameTime});
  ASSERT_EQ(control->Run(), S_OK);
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 10'000), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(renderer->rendered(), 5);
}

TEST_F(GraphStreamingTest, StopWhileTheRendererWaitsAndRunAgain) {
  // Samples due far apart: the renderer holds its upstream thread while it waits.
  build({.frameTime = 10'000'000});
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(renderer->waitForRendered(round + 1, 10s));
    ASSERT_TRUE(stop()) << "round " << round;
    OAFilterState state = -1;
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
  }
}

TEST_F(GraphStreamingTest, PauseCompletesWithTheFirstSample) {
  build({.frameTime = kFrameTime});
  ASSERT_EQ(control->Pause(), S_OK);
  OAFilterState state = -1;
  EXPECT_EQ(control->GetState(10'000, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  EXPECT_TRUE(renderer->waitForPausedSample(10s));
}

}  // namespace
}  // namespace platform::media
