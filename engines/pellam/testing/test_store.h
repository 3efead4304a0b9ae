// The settings store of the engine's tests: made once per build with the
// modules the engine loads registered in it (registering takes most of a
// second), and copied into each test program's temporary store.
#pragma once

#include <filesystem>

#include "temporary_registry.h"

namespace pellamtest {

// Fills the temporary store from the build's one; registers the build's
// modules when that cannot be copied. False when neither worked.
inline bool fillStore(const TemporaryRegistry& registry) {
  std::error_code ec;
  if (!registry.root().empty())
    std::filesystem::copy(VZ_PELLAM_TEST_STORE, registry.root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
  return (!ec && !registry.root().empty()) || registry.registerBuild();
}

}  // namespace pellamtest
