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

// A renderer with a window: keeps what is put and gives it back.
class WindowedRenderer final : public CCountingRenderer, public IVideoWindow, public IBasicVideo {
 public:
  // Passes `hr` to CCountingRenderer, which sets it during construction.
  explicit WindowedRenderer(HRESULT* hr) : CCountingRenderer(hr) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // IVideoWindow and IBasicVideo are answered here, and everything else goes to
    // CCountingRenderer. This lets the graph reach them through QueryInterface on the renderer.
    if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    if (riid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo*>(this), ppv);
    return CCountingRenderer::NonDelegatingQueryInterface(riid, ppv);
  }

  // Each property is stored as given and returns S_OK, with no range check, so a later get returns
  // exactly what was put.
  HRESULT put_WindowStyle(LONG v) override { return put(_style, v); }
  HRESULT get_WindowStyle(LONG* v) override { return get(_style, v); }
  HRESULT put_AutoShow(LONG v) override { return put(_autoShow, v); }
  HRESULT get_AutoShow(LONG* v) override { return get(_autoShow, v); }
  HRESULT put_Visible(LONG v) override { return put(_visible, v); }
  HRESULT get_Visible(LONG* v) override { return get(_visible, v); }
  HRESULT put_Left(LONG v) override { return put(_left, v); }
  HRESULT get_Left(LONG* v) override { return get(_left, v); }
  HRESULT put_Width(LONG v) override { return put(_width, v); }
  HRESULT get_Width(LONG* v) override { return get(_width, v); }
  HRESULT put_Top(LONG v) override { return put(_top, v); }
  HRESULT get_Top(LONG* v) override { return get(_top, v); }
  HRESULT put_Height(LONG v) override { return put(_height, v); }
  HRESULT get_Height(LONG* v) override { return get(_height, v); }
  HRESULT put_Owner(OAHWND v) override { return put(_owner, v); }
  HRESULT get_Owner(OAHWND* v) override { return get(_owner, v); }
  // A fixed 64 by 48 size, which the test expects to see through the graph's IBasicVideo.
  HRESULT GetVideoSize(LONG* width, LONG* height) override {
    *width = 64;
    *height = 48;
    return S_OK;
  }
  HRESULT GetCurrentImage(LONG*, LONG*) override { return E_NOTIMPL; }

 private:
  template <class T>
  static HRESULT put(T& field, T value) {
    field = value;
    return S_OK;
  }
  template <class T>
  static HRESULT get(const T& field, T* value) {
    *value = field;
    return S_OK;
  }
  // Starting values before any put: visible off, AutoShow on, and a 1 by 1 size.
  LONG _style = 0, _autoShow = OATRUE, _visible = OAFALSE, _left = 0, _width = 1, _top = 0, _height = 1;
  OAHWND _owner = 0;
};

class GraphStreamingTest : public ::testing::Test {
 protected:
  // Builds source, copy transform and renderer and joins them with intelligent Connect. `hr`
  // collects what the three constructors report.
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
    // Stop runs on another thread so that a deadlock shows as a timeout. The result is true only
    // if Stop finished within 10 s and returned S_OK.
    auto done = std::async(std::launch::async, [this] { return control->Stop(); });
    return done.wait_for(10s) == std::future_status::ready && done.get() == S_OK;
  }
  // Stops a built graph so that no streaming thread outlives the test. `control` stays null if
  // build failed before creating the graph.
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

// Five frames 10 ms apart must all be rendered before the single EC_COMPLETE arrives.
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
  // The rendered count carries over between rounds, so round r waits for r + 1 samples. Stop has
  // to succeed while the renderer waits for a sample one second away, and the second round checks
  // that the graph runs again afterwards.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(renderer->waitForRendered(round + 1, 10s));
    ASSERT_TRUE(stop()) << "round " << round;
    OAFilterState state = -1;
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
  }
}

// The pause completes once the renderer holds the first sample, so GetState with a timeout returns
// S_OK and Paused.
TEST_F(GraphStreamingTest, PauseCompletesWithTheFirstSample) {
  build({.frameTime = kFrameTime});
  ASSERT_EQ(control->Pause(), S_OK);
  OAFilterState state = -1;
  EXPECT_EQ(control->GetState(10'000, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  EXPECT_TRUE(renderer->waitForPausedSample(10s));
}

// Once the renderer is in the graph, the graph's window calls reach it and the values read back
// match those put. After removal, window calls answer VFW_E_NOT_CONNECTED again.
TEST(GraphVideoTest, WindowCallsReachTheVideoRenderer) {
  registerMediaClasses();
  com::ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
            S_OK);
  const auto window = graph.as<IVideoWindow>();
  const auto video = graph.as<IBasicVideo>();
  ASSERT_TRUE(window && video);
  HRESULT hr = S_OK;
  com::ComPtr<WindowedRenderer> renderer(new WindowedRenderer(&hr));
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(graph->AddFilter(renderer.get(), u"Video Renderer"), S_OK);

  EXPECT_EQ(window->put_Left(10), S_OK);
  EXPECT_EQ(window->put_Top(20), S_OK);
  EXPECT_EQ(window->put_Width(320), S_OK);
  EXPECT_EQ(window->put_Owner(0x2a00005), S_OK);
  EXPECT_EQ(window->put_Visible(OATRUE), S_OK);
  LONG left = 0, top = 0, width = 0, height = 0, visible = 0;
  OAHWND owner = 0;
  EXPECT_EQ(window->get_Left(&left), S_OK);
  EXPECT_EQ(window->get_Top(&top), S_OK);
  EXPECT_EQ(window->get_Width(&width), S_OK);
  EXPECT_EQ(window->get_Owner(&owner), S_OK);
  EXPECT_EQ(window->get_Visible(&visible), S_OK);
  EXPECT_EQ(std::vector<LONG>({left, top, width, visible}), std::vector<LONG>({10, 20, 320, OATRUE}));
  EXPECT_EQ(owner, 0x2a00005u);
  EXPECT_EQ(video->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);

  ASSERT_EQ(graph->RemoveFilter(renderer.get()), S_OK);
  EXPECT_EQ(window->get_Left(&left), VFW_E_NOT_CONNECTED);
}

}  // namespace
}  // namespace platform::media
