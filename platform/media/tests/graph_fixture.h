// A fresh filter graph per test, created by class id, with its interfaces.
#pragma once

#include <gtest/gtest.h>

#include "com_ptr.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "runtime.h"
#include "test_filters.h"

namespace platform::media::testing {

// Media types as major type and subtype pairs. kMp42 and kMp43 differ only in subtype, while kPcm
// and kRgb differ in major type.
inline const com::PinMediaType kMp42{MEDIATYPE_Video, MEDIASUBTYPE_MP42};
inline const com::PinMediaType kMp43{MEDIATYPE_Video, MEDIASUBTYPE_MP43};
inline const com::PinMediaType kDv{MEDIATYPE_Video, MEDIASUBTYPE_dvsd};
inline const com::PinMediaType kMjpg{MEDIATYPE_Video, MEDIASUBTYPE_MJPG};
inline const com::PinMediaType kRgb{MEDIATYPE_Video, MEDIASUBTYPE_RGB24};
inline const com::PinMediaType kPcm{MEDIATYPE_Audio, MEDIASUBTYPE_PCM};

class GraphFixture : public ::testing::Test {
 protected:
  // Registers the media classes before CLSID_FilterGraph is created, then clears the state log so
  // entries from earlier tests do not show.
  void SetUp() override {
    registerMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
              S_OK);
    control = graph.as<IMediaControl>();
    events = graph.as<IMediaEventEx>();
    ASSERT_TRUE(control && events);
    clearStateLog();
  }

  // Each helper gives its pins exactly one type. A transform's pin 0 is its input and pin 1 its
  // output, and its Plain role means it does nothing on its own.
  static com::ComPtr<TestFilter> source(const std::string& label, com::PinMediaType type) {
    return makeFilter(label, TestFilter::Role::Source, {{u"Out", PINDIR_OUTPUT, {type}}});
  }
  static com::ComPtr<TestFilter> renderer(const std::string& label, com::PinMediaType type) {
    return makeFilter(label, TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {type}}});
  }
  static com::ComPtr<TestFilter> transform(const std::string& label, com::PinMediaType in, com::PinMediaType out,
                                           const CLSID& clsid = GUID_NULL) {
    return makeFilter(label, TestFilter::Role::Plain,
                      {{u"In", PINDIR_INPUT, {in}}, {u"Out", PINDIR_OUTPUT, {out}}}, clsid);
  }

  // Without a name, the filter's label is widened character by character. SUCCEEDED is used
  // because a renamed add may not answer S_OK.
  void add(const com::ComPtr<TestFilter>& f, const char16_t* name = nullptr) {
    const std::u16string fallback(f->label().begin(), f->label().end());
    ASSERT_TRUE(SUCCEEDED(graph->AddFilter(f.get(), name ? name : fallback.c_str())));
  }

  // Returns an empty list when EnumFilters fails.
  std::vector<com::ComPtr<IBaseFilter>> filters() {
    std::vector<com::ComPtr<IBaseFilter>> all;
    com::ComPtr<IEnumFilters> e;
    if (FAILED(graph->EnumFilters(e.put()))) return all;
    com::ComPtr<IBaseFilter> f;
    ULONG n = 0;
    while (e->Next(1, f.put(), &n) == S_OK) all.push_back(f);
    return all;
  }

  com::ComPtr<IGraphBuilder> graph;
  com::ComPtr<IMediaControl> control;
  com::ComPtr<IMediaEventEx> events;
};

}  // namespace platform::media::testing
