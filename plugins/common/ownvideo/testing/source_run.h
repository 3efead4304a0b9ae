// Runs a video source into a renderer that keeps its frames, in a filter
// graph, for the tests of our sources.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "memory_stream.h"
#include "runtime.h"
#include "video_filter_harness.h"

namespace ownvideo_testing {

using namespace video_filter_testing;

struct SourceRun {
  std::vector<platform::mediabase::testing::RenderedSample> samples;
  std::vector<BYTE> lastFrame;
  int width = 0, height = 0;  // of the connected type
};

// A memory stream held by one reference.
inline ComPtr<platform::com::MemoryStream> memoryStream(std::vector<std::uint8_t> bytes = {}) {
  ComPtr<platform::com::MemoryStream> s;
  s.attach(platform::com::MemoryStream::create(std::move(bytes)));
  return s;
}

// Connects `source`'s output 0 to a frame renderer, runs until `frames`
// were rendered (at most `timeout`) and stops.
inline SourceRun runSource(IBaseFilter* source, long frames, std::chrono::milliseconds timeout = 5s) {
  SourceRun run;
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
            S_OK);
  if (!graph) return run;
  HRESULT hr = S_OK;
  auto renderer = adopt(new CFrameRenderer(&hr));
  EXPECT_EQ(graph->AddFilter(source, u"source"), S_OK);
  EXPECT_EQ(graph->AddFilter(renderer.get(), u"renderer"), S_OK);
  ComPtr<IEnumPins> pins;
  ComPtr<IPin> out;
  source->EnumPins(pins.put());
  pins->Next(1, out.put(), nullptr);
  EXPECT_EQ(graph->ConnectDirect(out.get(), renderer->GetPin(0), nullptr), S_OK);
  const CMediaType& mt = renderer->GetPin(0)->CurrentMediaType();
  if (mt.pbFormat != nullptr && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, mt.pbFormat, sizeof vih);
    run.width = vih.bmiHeader.biWidth;
    run.height = vih.bmiHeader.biHeight;
  }
  auto control = graph.as<IMediaControl>();
  EXPECT_TRUE(SUCCEEDED(control->Run()));
  EXPECT_TRUE(renderer->waitForRendered(frames, timeout));
  EXPECT_TRUE(SUCCEEDED(control->Stop()));
  run.samples = renderer->records();
  run.lastFrame = renderer->lastFrame();
  graph->RemoveFilter(renderer.get());
  graph->RemoveFilter(source);
  return run;
}

}  // namespace ownvideo_testing
