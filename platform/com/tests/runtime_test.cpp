// One platform state per process: what a program installs (message-box
// handler, local class, property frame) and starts (the component model) is
// what a plug-in module and a shared library see, and the settings store is
// one object.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_object.h"
#include "com_ptr.h"
#include "message_box.h"
#include "property_page.h"
#include "runtime.h"
#include "settings_store.h"

extern "C" {
int vzProbeMessageBox(const char* text);
const void* vzProbeSettingsStore();
unsigned vzProbeInitCount();
HRESULT vzProbeCreate(const CLSID* clsid);
HRESULT vzProbePropertyFrame();
}

namespace {

using namespace platform;

constexpr CLSID kLocalClass = com::guid("{5B0E2D0C-6C1F-4B53-9C39-2F1D7A64E011}");

// A class only this program registers; creating it answers E_NOTIMPL.
class LocalFactory final : public com::ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOTIMPL;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT recordingFrame(HWND, UINT, UINT, LPCOLESTR, ULONG, IUnknown**, ULONG, const CLSID*, LCID) { return S_FALSE; }

// The probe's functions in one shared object.
struct Probe {
  const char* what;
  int (*messageBox)(const char*);
  const void* (*settingsStore)();
  unsigned (*initCount)();
  HRESULT (*create)(const CLSID*);
  HRESULT (*propertyFrame)();
};

template <typename F>
F entry(void* module, const char* name) {
  return reinterpret_cast<F>(dlsym(module, name));
}

TEST(Runtime, ProgramModuleAndLibraryShareOneState) {
  std::vector<std::string> boxes;
  const MessageBoxHandler previous = setMessageBoxHandler([&](std::string_view text, std::string_view, MessageBoxButtons) {
    boxes.emplace_back(text);
    return MessageBoxAnswer::Retry;
  });
  com::ComPtr<IClassFactory> factory;
  ASSERT_EQ(com::newObject<LocalFactory>(IID_IClassFactory, factory.putVoid()), S_OK);
  const DWORD cookie = com::registerLocalClass(kLocalClass, factory.get());
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  com::setPropertyFrameHandler(&recordingFrame);

  void* module = dlopen(VZ_RUNTIME_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const Probe probes[] = {
      {"linked library", &vzProbeMessageBox, &vzProbeSettingsStore, &vzProbeInitCount, &vzProbeCreate,
       &vzProbePropertyFrame},
      {"plug-in module", entry<int (*)(const char*)>(module, "vzProbeMessageBox"),
       entry<const void* (*)()>(module, "vzProbeSettingsStore"), entry<unsigned (*)()>(module, "vzProbeInitCount"),
       entry<HRESULT (*)(const CLSID*)>(module, "vzProbeCreate"), entry<HRESULT (*)()>(module, "vzProbePropertyFrame")},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    ASSERT_NE(p.messageBox, nullptr);
    boxes.clear();
    EXPECT_EQ(p.messageBox(p.what), static_cast<int>(MessageBoxAnswer::Retry));
    EXPECT_EQ(boxes, std::vector<std::string>{p.what});
    EXPECT_EQ(p.settingsStore(), &settings::Store::instance());
    EXPECT_EQ(p.initCount(), 1u);
    EXPECT_EQ(p.create(&kLocalClass), E_NOTIMPL) << "the program's class is unknown there";
    EXPECT_EQ(p.propertyFrame(), S_FALSE) << "the program's frame is unknown there";
  }
  // The module is a copy of its own, not the linked library.
  EXPECT_NE(reinterpret_cast<void*>(probes[1].messageBox), reinterpret_cast<void*>(probes[0].messageBox));

  com::setPropertyFrameHandler(nullptr);
  EXPECT_EQ(probes[1].propertyFrame(), E_FAIL) << "without a frame nothing shows";
  CoUninitialize();
  com::revokeLocalClass(cookie);
  setMessageBoxHandler(previous);
}

}  // namespace
