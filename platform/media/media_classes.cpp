#include "media_classes.h"

#include <mutex>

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

}  // namespace

std::span<const com::ClassEntry> mediaClasses() { return kClasses; }

void registerMediaClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const com::ClassEntry& entry : kClasses) {
      com::ComPtr<IClassFactory> factory;
      if (SUCCEEDED(com::moduleGetClassObject(kClasses, entry.clsid, IID_IClassFactory, factory.putVoid())))
        com::registerLocalClass(entry.clsid, factory.get());
    }
  });
}

}  // namespace platform::media
