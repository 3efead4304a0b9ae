/*
 * Creates objects by class id over two process-wide tables guarded by one mutex: local class
 * factories keyed by cookie, and a cache from module path to its DllGetClassObject.
 * CoGetClassObject tries a local class first, then the record from findClass, whose module it
 * loads through loadModule. CoCreateInstance asks the result for IClassFactory and then creates
 * the instance. The per-thread start count is not consulted by any creation path here.
 */
#include "runtime.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "class_registry.h"
#include "com_ptr.h"
#include "log.h"

namespace platform::com {
namespace {

// Counts this thread's start calls that no CoUninitialize has yet matched.
thread_local unsigned initCount = 0;

struct LocalClass {
  DWORD cookie;
  CLSID clsid;
  ComPtr<IClassFactory> factory;
};

// Guards the module cache and the local classes.
std::mutex& lock() {
  // Function-local statics are constructed on first use, so they are ready even when called during
  // another object's static initialisation.
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, DllGetClassObjectFunction>& moduleCache() {
  static std::unordered_map<std::string, DllGetClassObjectFunction> cache;
  return cache;
}
std::vector<LocalClass>& localClasses() {
  static std::vector<LocalClass> classes;
  return classes;
}
// Read and advanced only under the lock.
DWORD nextCookie = 1;

ComPtr<IClassFactory> findLocalClass(const CLSID& clsid) {
  std::lock_guard guard(lock());
  for (const LocalClass& c : localClasses())
    if (c.clsid == clsid) return c.factory;
  return {};
}

}  // namespace

HRESULT loadModule(const std::filesystem::path& module, DllGetClassObjectFunction* getClassObject) {
  *getClassObject = nullptr;
  if (!module.is_absolute()) {
    platform::log::post(platform::log::Warn, "refused a module with a relative path: %s", module.c_str());
    return REGDB_E_CLASSNOTREG;
  }
  std::lock_guard guard(lock());
  auto& cache = moduleCache();
  // The cache is keyed by the path text as given, so a different spelling of the same file misses
  // it and calls dlopen again.
  if (auto it = cache.find(module.string()); it != cache.end()) {
    *getClassObject = it->second;
    return S_OK;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(module, ec)) {
    platform::log::post(platform::log::Warn, "module not found: %s", module.c_str());
    return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  }
  // Never closed: objects and code of the module may live until the process ends.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    platform::log::post(platform::log::Warn, "cannot load module %s: %s", module.c_str(), error ? error : "?");
    return HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
  }
  auto entry = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
  if (entry == nullptr) {
    platform::log::post(platform::log::Warn, "module %s has no DllGetClassObject", module.c_str());
    // The handle is closed only on this path, and nothing is cached, so a later call tries the
    // module again.
    dlclose(handle);
    return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  }
  cache.emplace(module.string(), entry);
  *getClassObject = entry;
  return S_OK;
}

DWORD registerLocalClass(const CLSID& clsid, IClassFactory* factory) {
  std::lock_guard guard(lock());
  const DWORD cookie = nextCookie++;
  localClasses().push_back({cookie, clsid, ComPtr<IClassFactory>(factory)});
  return cookie;
}

void revokeLocalClass(DWORD cookie) {
  // Declared before the guard, so it is destroyed after the mutex unlocks, and the factory's final
  // release never runs while the mutex is held.
  ComPtr<IClassFactory> released;  // released outside the lock
  std::lock_guard guard(lock());
  auto& classes = localClasses();
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (it->cookie == cookie) {
      released = std::move(it->factory);
      classes.erase(it);
      return;
    }
  }
}

unsigned threadInitCount() { return initCount; }

}  // namespace platform::com

using namespace platform::com;

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// The first call on a thread answers S_OK and later ones answer S_FALSE; the flags are ignored.
HRESULT CoInitializeEx(void*, DWORD) { return initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  // Extra calls leave the count at zero instead of wrapping.
  if (initCount > 0) --initCount;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // Only in-process servers are served; any other context reports the class as unregistered.
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  // A local factory is queried for riid like any other class object.
  if (ComPtr<IClassFactory> local = findLocalClass(clsid)) return local->QueryInterface(riid, ppv);
  const auto record = findClass(clsid);
  if (!record) return REGDB_E_CLASSNOTREG;
  DllGetClassObjectFunction getClassObject = nullptr;
  const HRESULT hr = loadModule(record->module, &getClassObject);
  if (FAILED(hr)) return hr;
  return getClassObject(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  ComPtr<IClassFactory> factory;
  const HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.putVoid());
  if (FAILED(hr)) return hr;
  // Catches an entry point that succeeded without setting the pointer.
  if (!factory) return E_UNEXPECTED;
  return factory->CreateInstance(outer, riid, ppv);
}

// A zero size still allocates one byte, so the answer is never null merely because the size is
// zero.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void CoTaskMemFree(void* p) { std::free(p); }
