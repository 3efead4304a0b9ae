#include "media_classes.h"

#include <vector>

#include "com_object.h"
#include "com_ptr.h"
#include "device_interfaces.h"
#include "filter_graph.h"
#include "runtime.h"
#include "system_device_enum.h"

namespace platform::media {
namespace {

const com::ClassEntry kClasses[] = {
    {"Filter Graph", CLSID_FilterGraph, &com::createInstance<FilterGraph>},
    {"System Device Enumerator", CLSID_SystemDeviceEnum, &com::createInstance<SystemDeviceEnum>},
};

// The classes as registered by this image, revoked when it is unloaded or
// the process ends: the factories' code lies here, and the process-wide
// table may outlive it. Made after that table, so it goes first at exit.
struct Registered {
  Registered() {
    for (const com::ClassEntry& entry : kClasses) {
      com::ComPtr<IClassFactory> factory;
      if (SUCCEEDED(com::moduleGetClassObject(kClasses, entry.clsid, IID_IClassFactory, factory.putVoid())))
        cookies.push_back(com::registerLocalClass(entry.clsid, factory.get()));
    }
  }
  ~Registered() {
    for (const DWORD cookie : cookies) com::revokeLocalClass(cookie);
  }
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;

  std::vector<DWORD> cookies;
};

}  // namespace

std::span<const com::ClassEntry> mediaClasses() { return kClasses; }

void registerMediaClasses() {
  static const Registered registered;
}

}  // namespace platform::media
