// A fixture for the audio plug-ins in a filter graph: the plug-in module
// registered in a temporary settings store (by its own DllRegisterServer),
// a fresh graph per test, and helpers to make test filters, find pins,
// connect, and save or load settings.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

#include "com_ptr.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "memory_stream.h"
#include "runtime.h"
#include "stream.h"
#include "unknown_base.h"

namespace audio_testing {

// Loads the module once and registers its classes and filters.
inline void registerModule(const char* path) {
  static void* module = nullptr;
  if (module) return;
  module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg(), S_OK);
}

// A test filter (constructed as T(&hr, args...)) as its IBaseFilter, with
// the object itself for its own accessors.
template <class T>
struct Made {
  platform::com::ComPtr<IBaseFilter> filter;
  T* object = nullptr;
};

template <class T, class... Args>
Made<T> make(Args&&... args) {
  HRESULT hr = S_OK;
  auto* object = new T(&hr, std::forward<Args>(args)...);
  object->NonDelegatingAddRef();
  Made<T> made;
  EXPECT_EQ(hr, S_OK);
  object->NonDelegatingQueryInterface(IID_IBaseFilter, made.filter.putVoid());
  object->NonDelegatingRelease();
  made.object = object;
  return made;
}

inline platform::com::ComPtr<IPin> findPin(IBaseFilter* filter, const char16_t* id) {
  platform::com::ComPtr<IPin> pin;
  filter->FindPin(id, pin.put());
  return pin;
}

inline std::u16string pinName(IPin* pin) {
  PIN_INFO info{};
  pin->QueryPinInfo(&info);
  if (info.pFilter) info.pFilter->Release();
  return info.achName;
}

inline std::u16string pinId(IPin* pin) {
  LPWSTR id = nullptr;
  pin->QueryId(&id);
  std::u16string out = id ? id : u"";
  CoTaskMemFree(id);
  return out;
}

// Saves an object's settings into bytes.
inline std::vector<uint8_t> save(IUnknown* object) {
  platform::com::ComPtr<IPersistStream> persist = platform::com::ComPtr<IUnknown>(object).as<IPersistStream>();
  platform::com::ComPtr<IStream> stream;
  stream.attach(platform::com::MemoryStream::create());
  EXPECT_EQ(persist->Save(stream.get(), TRUE), S_OK);
  return static_cast<platform::com::MemoryStream*>(stream.get())->bytes();
}

inline HRESULT load(IUnknown* object, std::vector<uint8_t> bytes) {
  platform::com::ComPtr<IPersistStream> persist = platform::com::ComPtr<IUnknown>(object).as<IPersistStream>();
  platform::com::ComPtr<IStream> stream;
  stream.attach(platform::com::MemoryStream::create(std::move(bytes)));
  return persist->Load(stream.get());
}

class PluginGraphTest : public testing::Test {
 protected:
  explicit PluginGraphTest(const char* modulePath) : _modulePath(modulePath) {}

  void SetUp() override {
    registerModule(_modulePath);
    platform::media::registerMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
              S_OK);
    control = graph.as<IMediaControl>();
    ASSERT_TRUE(control);
  }
  void TearDown() override {
    if (control) control->Stop();
    control.reset();
    graph.reset();
  }

  // The plug-in's filter, made by class id through the settings store.
  template <class I = IBaseFilter>
  platform::com::ComPtr<I> create(const CLSID& clsid) {
    platform::com::ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK);
    return object;
  }

  void add(IBaseFilter* filter, const char16_t* name) { ASSERT_EQ(graph->AddFilter(filter, name), S_OK); }
  HRESULT connect(IPin* out, IPin* in) { return graph->ConnectDirect(out, in, nullptr); }

  // Runs until `done` holds, checking every 5 ms, at most `ms`.
  template <class Done>
  static bool waitFor(Done done, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 5) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  platform::com::ComPtr<IGraphBuilder> graph;
  platform::com::ComPtr<IMediaControl> control;

 private:
  const char* _modulePath;
};

}  // namespace audio_testing
