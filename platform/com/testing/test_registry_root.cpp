// Points the settings store at a fresh temporary root before anything reads it.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct TemporaryRegistryRoot {
  std::string path;

  TemporaryRegistryRoot() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vz_com_test.XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
      path = pattern;
      setenv("VARZEL_REGISTRY", path.c_str(), 1);
    }
  }
  ~TemporaryRegistryRoot() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

const TemporaryRegistryRoot root;

}  // namespace
