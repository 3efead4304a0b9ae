// The temporary store of a test: fresh and empty, the build's modules
// registered on request, gone afterwards with the environment as before.
#include "temporary_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "class_registry.h"
#include "test_plugin.h"

namespace {

TEST(TemporaryRegistry, HoldsTheBuildsModulesUntilItGoes) {
  setenv("VARZEL_REGISTRY", "/nonexistent/before", 1);
  std::string root;
  {
    TemporaryRegistry registry;
    root = registry.root();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(std::string(getenv("VARZEL_REGISTRY")), root);
    EXPECT_FALSE(platform::com::findClass(CLSID_VzTestObject)) << "a fresh store is empty";

    ASSERT_TRUE(registry.registerBuild());
    const auto record = platform::com::findClass(CLSID_VzTestObject);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->module.parent_path(), std::filesystem::canonical(VZ_MODULE_DIR));
  }
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_EQ(std::string(getenv("VARZEL_REGISTRY")), "/nonexistent/before");
  unsetenv("VARZEL_REGISTRY");
}

}  // namespace
