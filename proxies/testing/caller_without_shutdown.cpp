// A careless caller of an engine or proxy library: loads it, starts it
// through its Initialize and returns from main without its Shutdown. The
// library must let the process end normally all the same.
//
//   proxies_caller_without_shutdown LIBRARY PREFIX owner|none [unload]
//
// "owner": the Initialize takes an owner window (the sender's and the
// receiver's engine), given none. "unload": the library is unloaded
// (dlclose) before main returns. Prints "started" once Initialize answered
// true; ends with 2 for wrong arguments, 3 when the library or its entry
// cannot be loaded, 4 when Initialize answered false.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "flat_types.h"

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "unload")) {
    std::fprintf(stderr, "usage: %s LIBRARY PREFIX owner|none [unload]\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  const std::string entry = std::string(argv[2]) + "Initialize";
  void* initialize = library != nullptr ? dlsym(library, entry.c_str()) : nullptr;
  if (initialize == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  const bool started = std::string(argv[3]) == "owner" ? reinterpret_cast<bool (*)(HWND)>(initialize)(0)
                                                       : reinterpret_cast<bool (*)()>(initialize)();
  if (!started) return 4;
  std::puts("started");
  std::fflush(stdout);
  if (argc == 5) dlclose(library);
  return 0;
}
