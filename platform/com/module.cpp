/*
 * Builds a module's entry points from its class table. Class-object lookup hands out a
 * ClassFactory for the matching entry, and the unload check reads the module's object and lock
 * counts. Registration writes every class and then every filter into the ClassesRoot hive inside
 * one settings batch, which is committed only after every step has succeeded.
 */
#include "module.h"

#include <dlfcn.h>

#include "com_object.h"
#include "log.h"
#include "settings_store.h"

namespace platform::com {
namespace {

// The class object of one table entry.
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  // The factory holds only a reference to the entry, so the entry must outlive every factory made
  // from it.
  explicit ClassFactory(const ClassEntry& entry) : _entry(entry) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // ppv is cleared first, so a create function that fails without writing it still leaves null.
    return _entry.create(outer, riid, ppv);
  }

  HRESULT LockServer(BOOL lock) override {
    moduleLock(lock != FALSE);
    return S_OK;
  }

 private:
  const ClassEntry& _entry;
};

}  // namespace

std::filesystem::path modulePathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  auto path = std::filesystem::canonical(info.dli_fname, ec);
  // When canonical fails, this falls back to the absolute form of the loader's file name without
  // resolving links.
  return ec ? std::filesystem::absolute(info.dli_fname, ec) : path;
}

HRESULT moduleGetClassObject(std::span<const ClassEntry> classes, REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  for (const ClassEntry& entry : classes) {
    if (entry.clsid != clsid) continue;
    // The first entry with the clsid wins, and a later duplicate is never reached. Each call makes
    // a new factory.
    return newObject<ClassFactory>(riid, ppv, entry);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Answers S_OK only when no objects and no server locks remain.
HRESULT moduleCanUnloadNow() { return moduleObjectCount() == 0 && moduleLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT registerModule(std::span<const ClassEntry> classes, std::span<const FilterInfo> filters,
                       const std::filesystem::path& module) {
  if (module.empty()) return E_FAIL;
  try {
    // One write of the store for the whole module.
    settings::Store::Batch batch(settings::Store::instance(), settings::Hive::ClassesRoot);
    for (const ClassEntry& entry : classes) {
      const HRESULT hr = registerClass(entry.clsid, entry.name, module);
      // The first failure returns before the commit, skipping the remaining classes and all
      // filters.
      if (FAILED(hr)) return hr;
    }
    for (const FilterInfo& filter : filters) {
      const HRESULT hr = registerFilter(filter);
      if (FAILED(hr)) return hr;
    }
    if (!batch.commit()) return E_FAIL;
  } catch (...) {
    platform::log::caught(__func__);
    // Any exception, of whatever kind, is reported as E_OUTOFMEMORY.
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT unregisterModule(std::span<const ClassEntry> classes, std::span<const FilterInfo> filters) {
  try {
    // One write of the store; the module stays registered where it fails.
    settings::Store::Batch batch(settings::Store::instance(), settings::Hive::ClassesRoot);
    // Filters are removed before classes, and their results are not checked; only the commit
    // decides the outcome.
    for (const FilterInfo& filter : filters) unregisterFilter(filter.clsid, filter.category, filter.instance);
    for (const ClassEntry& entry : classes) unregisterClass(entry.clsid);
    if (!batch.commit()) return E_FAIL;
  } catch (...) {
    platform::log::caught(__func__);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace platform::com
