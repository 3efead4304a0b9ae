// A filter graph with the system filters' module registered (in a
// temporary settings store), and verbs to build and run it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "com_ptr.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "media_errors.h"
#include "pattern_filters.h"
#include "runtime.h"

namespace platform::sysfilters::testing {

class GraphTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // The module registers itself like an installer would register it.
    static void* module = dlopen(VZ_SYSFILTERS_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
  }

  void SetUp() override {
    newGraph();
    // One folder, also for a parameterised test, whose name holds a '/'.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = std::filesystem::temp_directory_path() / ("vz_sysfilters_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::create_directories(dir);
  }

  // An empty graph in place of the test's graph, which stops and goes.
  void newGraph() {
    if (control) control->Stop();
    media::registerMediaClasses();
    graph = {};
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
              S_OK);
    control = graph.as<IMediaControl>();
    events = graph.as<IMediaEventEx>();
    ASSERT_TRUE(control && events);
    events->CancelDefaultHandling(EC_COMPLETE);
  }

  void TearDown() override {
    if (control) control->Stop();
    graph = {};
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  com::ComPtr<IBaseFilter> create(const CLSID& clsid, const char16_t* name) {
    com::ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.putVoid()), S_OK);
    if (filter) {
      EXPECT_TRUE(SUCCEEDED(graph->AddFilter(filter.get(), name)));
    }
    return filter;
  }

  void add(IBaseFilter* filter, const char16_t* name) { ASSERT_TRUE(SUCCEEDED(graph->AddFilter(filter, name))); }

  // Pin `index` of `direction` in pin order; null when there is none.
  static com::ComPtr<IPin> pinOf(IBaseFilter* filter, PIN_DIRECTION direction, int index = 0) {
    com::ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.put()))) return {};
    com::ComPtr<IPin> pin;
    ULONG n = 0;
    while (pins->Next(1, pin.put(), &n) == S_OK) {
      PIN_DIRECTION d;
      if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction && index-- == 0) return pin;
    }
    return {};
  }

  // The filter of the pin connected to `pin`.
  static com::ComPtr<IBaseFilter> peerFilter(IPin* pin) {
    com::ComPtr<IPin> peer;
    if (!pin || pin->ConnectedTo(peer.put()) != S_OK) return {};
    PIN_INFO info{};
    peer->QueryPinInfo(&info);
    com::ComPtr<IBaseFilter> filter;
    filter.attach(info.pFilter);
    return filter;
  }

  // Runs until `renderers` EC_COMPLETE events came; false on time-out or an abort.
  bool runToCompletion(int renderers, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    if (FAILED(control->Run())) return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    int complete = 0;
    while (complete < renderers && std::chrono::steady_clock::now() < end) {
      LONG code = 0;
      LONG_PTR p1 = 0, p2 = 0;
      if (events->GetEvent(&code, &p1, &p2, 100) != S_OK) continue;
      events->FreeEventParams(code, p1, p2);
      if (code == EC_COMPLETE) ++complete;
      if (code == EC_ERRORABORT) return false;
    }
    return complete == renderers;
  }

  com::ComPtr<IGraphBuilder> graph;
  com::ComPtr<IMediaControl> control;
  com::ComPtr<IMediaEventEx> events;
  std::filesystem::path dir;
};

}  // namespace platform::sysfilters::testing
