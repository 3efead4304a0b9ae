// Creating objects by class id, task memory, and the per-thread start count.
//
// CoCreateInstance looks first at the classes this process registered with
// registerLocalClass, then at the class's record in the settings store: the
// module named there is loaded with dlopen once per process and asked for
// the class through its DllGetClassObject. A record that leads to no loadable
// module gives REGDB_E_CLASSNOTREG or the load error as an HRESULT.
//
// The local classes, the module cache and the start counts are the process's:
// they live in the shared runtime library (vz_runtime), which every library,
// plug-in and program links, so a class registered anywhere is found everywhere.
#pragma once

#include <filesystem>

#include "unknown.h"

HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);

void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* p);

namespace platform::com {

// The entry points a plug-in module exports.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

// Loads a module (once per process) and gives its class-object entry point.
// Errors: HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) for a missing file,
// ERROR_BAD_EXE_FORMAT for one dlopen refuses, ERROR_PROC_NOT_FOUND when the
// entry point is missing; REGDB_E_CLASSNOTREG for a relative path.
HRESULT loadModule(const std::filesystem::path& module, DllGetClassObjectFunction* getClassObject);

// Makes a class creatable in this process without a module (test doubles,
// built-in classes); answers a cookie for revokeLocalClass. The factory is
// held until revoked.
DWORD registerLocalClass(const CLSID& clsid, IClassFactory* factory);
void revokeLocalClass(DWORD cookie);

// How many times this thread has started the component model, not yet ended.
unsigned threadInitCount();

}  // namespace platform::com
