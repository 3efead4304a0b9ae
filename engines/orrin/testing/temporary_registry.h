// A settings store of the test's own, with this build's plug-in modules
// registered in it, for tests of code that creates plug-ins by class id
// (engines, filter wrappers):
//
//   TemporaryRegistry registry;             // $VARZEL_REGISTRY: a fresh folder
//   ASSERT_TRUE(registry.registerBuild());  // varzel-register over bin/
//   ASSERT_TRUE(registry.copyStore(VZ_X_TEST_STORE));  // or a copy of one made by the build
//
// Make it before anything reads the store and keep it for the whole test; it
// removes its folder and puts $VARZEL_REGISTRY back when destroyed. Link
// vz_orrin_registry_testing: it builds varzel-register first and names it and the
// build's bin folder. The modules themselves must be built (a full build, or
// the test names them).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

class TemporaryRegistry {
 public:
  TemporaryRegistry() {
    if (const char* old = getenv("VARZEL_REGISTRY")) _previous = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "vz_registry.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    _root = pattern;
    setenv("VARZEL_REGISTRY", _root.c_str(), 1);
  }
  ~TemporaryRegistry() {
    if (_previous)
      setenv("VARZEL_REGISTRY", _previous->c_str(), 1);
    else
      unsetenv("VARZEL_REGISTRY");
    std::error_code ec;
    if (!_root.empty()) std::filesystem::remove_all(_root, ec);
  }
  TemporaryRegistry(const TemporaryRegistry&) = delete;
  TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

  // The store's folder; empty when none could be made.
  const std::string& root() const { return _root; }

  // Fills the store with a copy of `store`, one made once per build with the
  // modules a test program needs registered in it (cmake: varzel_test_store,
  // which names it VZ_<NAME>); false when it could not be copied.
  bool copyStore(const std::string& store) const {
    if (_root.empty()) return false;
    std::error_code ec;
    std::filesystem::copy(store, _root,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    return !ec;
  }

  // Registers every plug-in module of this build (in a process of its own, so
  // this one loads nothing); false when the tool reports a failure.
  bool registerBuild() const {
    if (_root.empty()) return false;
    const std::string command = std::string("'") + VZ_REGISTER_TOOL + "' '" + VZ_MODULE_DIR + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

 private:
  std::string _root;
  std::optional<std::string> _previous;
};
