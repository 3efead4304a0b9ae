// A plug-in module: its classes and filter entries as one constant table,
// and the four entry points generated from it.
//
//   const platform::com::ClassEntry kClasses[] = {
//       {"Outflux", CLSID_Outflux, &platform::com::createInstance<COutfluxFilter>},
//       {"OutfluxComProp", CLSID_OutfluxComProp, &createComPage},
//   };
//   const platform::com::FilterInfo kFilters[] = {
//       {CLSID_Outflux, "Kestova Multicast Sender", 0x200000,
//        {{"Input", false, false, false, false, GUID_NULL, "", {{GUID_NULL, GUID_NULL}}}}}};
//   VZ_COM_MODULE(kClasses, kFilters)
//
// DllRegisterServer records every class (with this module's absolute path and
// threading model "Both") and every filter entry; DllUnregisterServer removes
// them. A module that decides its filters at run time writes its own
// DllRegisterServer on registerModule/unregisterModule.
#pragma once

#include <filesystem>
#include <span>

#include "class_registry.h"
#include "unknown.h"

namespace platform::com {

using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

struct ClassEntry {
  const char* name;
  CLSID clsid;
  CreateFunction create;
};

// The path of the module that holds `address` (absolute), empty when unknown.
std::filesystem::path modulePathOf(const void* address);

// The bodies of the entry points.
HRESULT moduleGetClassObject(std::span<const ClassEntry> classes, REFCLSID clsid, REFIID riid, void** ppv);
HRESULT moduleCanUnloadNow();
HRESULT registerModule(std::span<const ClassEntry> classes, std::span<const FilterInfo> filters,
                       const std::filesystem::path& module);
HRESULT unregisterModule(std::span<const ClassEntry> classes, std::span<const FilterInfo> filters);

}  // namespace platform::com

#define VZ_COM_EXPORT extern "C" __attribute__((visibility("default")))

// Defines the four entry points of a module over its class and filter tables
// (arrays or spans; pass std::span<const platform::com::FilterInfo>{} for none).
#define VZ_COM_MODULE(classes, filters)                                                             \
  namespace {                                                                                       \
  /* An object of this module, to find the module's path by. */                                   \
  const char vzComModuleAnchor = 0;                                                                 \
  }                                                                                                 \
  VZ_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {                \
    return ::platform::com::moduleGetClassObject(classes, clsid, riid, ppv);                       \
  }                                                                                                 \
  VZ_COM_EXPORT HRESULT DllCanUnloadNow() { return ::platform::com::moduleCanUnloadNow(); }         \
  VZ_COM_EXPORT HRESULT DllRegisterServer() {                                                       \
    return ::platform::com::registerModule(classes, filters, ::platform::com::modulePathOf(&vzComModuleAnchor)); \
  }                                                                                                 \
  VZ_COM_EXPORT HRESULT DllUnregisterServer() { return ::platform::com::unregisterModule(classes, filters); }
