// varzel-register: registers every plug-in module of a directory in the
// settings store, as an installer would (or, with -u, unregisters them).
//
//   varzel-register [-u] [directory...]
//
// Without a directory it takes its own (the bin directory of a build or an
// install). Each *.so file there is loaded; one that exports
// DllRegisterServer is a plug-in and has its DllRegisterServer (or
// DllUnregisterServer) called; others are skipped. The store is the one
// $VARZEL_REGISTRY names. Every module is reported on standard output; the
// exit status is 1 when a directory could not be read or a module could not
// be loaded or failed, 2 on a usage error; -h or --help prints the usage.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "settings_store.h"
#include "types.h"

namespace {

namespace fs = std::filesystem;
using EntryPoint = HRESULT (*)();

// The *.so files of `dir`, sorted; false when it cannot be read.
bool modulesIn(const fs::path& dir, std::vector<fs::path>* modules) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    std::printf("%s: cannot read: %s\n", dir.c_str(), ec.message().c_str());
    return false;
  }
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    if (entry.path().extension() == ".so" && entry.is_regular_file(typeError)) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  modules->insert(modules->end(), found.begin(), found.end());
  return true;
}

// Registers or unregisters one module; false when that failed. A module stays
// mapped until the tool ends: system libraries it brings in (libgomp, pixman,
// libcrypto...) allocate in their constructors and never free that memory when
// unloaded, which would show as leaks of this process.
bool processModule(const fs::path& module, bool unregister) {
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* error = dlerror();
    std::printf("%s: cannot load: %s\n", module.c_str(), error ? error : "unknown error");
    return false;
  }
  bool ok = true;
  if (dlsym(handle, "DllRegisterServer") == nullptr) {
    std::printf("%s: not a plug-in, skipped\n", module.c_str());
  } else {
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, name));
    if (entry == nullptr) {
      std::printf("%s: FAILED: no %s\n", module.c_str(), name);
      ok = false;
    } else if (const HRESULT hr = entry(); FAILED(hr)) {
      std::printf("%s: FAILED: %s answered 0x%08X\n", module.c_str(), name, static_cast<unsigned>(hr));
      ok = false;
    } else {
      std::printf("%s: %s\n", module.c_str(), unregister ? "unregistered" : "registered");
    }
  }
  dlclose(handle);
  return ok;
}

fs::path ownDirectory(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::vector<fs::path> dirs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0) {
      unregister = true;
    } else if (argv[i][0] == '-') {
      const bool help = std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0;
      if (!help) std::fprintf(stderr, "%s: unknown option '%s'\n", argv[0], argv[i]);
      std::fprintf(help ? stdout : stderr,
                   "usage: %s [-u] [directory...]\n"
                   "Registers the plug-in modules of each directory (its own without one) in the\n"
                   "settings store $VARZEL_REGISTRY names; -u unregisters them.\n",
                   argv[0]);
      return help ? 0 : 2;
    } else {
      dirs.emplace_back(argv[i]);
    }
  }
  if (dirs.empty()) dirs.push_back(ownDirectory(argv[0]));

  std::printf("registry: %s\n", platform::settings::Store::rootFromEnvironment().c_str());
  bool ok = true;
  std::vector<fs::path> modules;
  for (const fs::path& dir : dirs) ok = modulesIn(dir, &modules) && ok;
  for (const fs::path& module : modules) ok = processModule(module, unregister) && ok;
  std::fflush(stdout);
  return ok ? 0 : 1;
}
