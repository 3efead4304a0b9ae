// varzel-register over a directory of modules, into a temporary store.
#include <stdlib.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "class_registry.h"
#include "test_plugin.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::com;

// A path in single quotes, for the shell.
std::string quoted(const fs::path& path) {
  std::string text(1, '\'');
  text += path.string();
  text += '\'';
  return text;
}

struct ToolRun {
  int status;
  std::string output;
};

ToolRun runTool(const std::string& args) {
  const std::string command = std::string("'") + VZ_REGISTER_TOOL + "' " + args + " 2>&1";
  ToolRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class VarzelRegister : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path() / "vz_register_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _dir = pattern;
    unregisterClass(CLSID_VzTestObject);
    unregisterClass(CLSID_VzTestPage);
    unregisterFilter(CLSID_VzTestObject);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }

  void add(const char* from, const char* name) { fs::copy_file(from, _dir / name); }
  std::string dir() const { return quoted(_dir); }

  fs::path _dir;
};

TEST_F(VarzelRegister, RegistersThenUnregistersEveryPlugin) {
  add(VZ_COM_TEST_PLUGIN_MODULE, "plugin.so");
  ToolRun run = runTool(dir());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("plugin.so: registered"), std::string::npos) << run.output;
  const auto record = findClass(CLSID_VzTestObject);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->module, fs::canonical(_dir / "plugin.so"));
  EXPECT_TRUE(findClass(CLSID_VzTestPage));
  EXPECT_EQ(enumerateFilters().size(), 1u);

  run = runTool("-u " + dir());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("plugin.so: unregistered"), std::string::npos) << run.output;
  EXPECT_FALSE(findClass(CLSID_VzTestObject));
  EXPECT_FALSE(findClass(CLSID_VzTestPage));
  EXPECT_TRUE(enumerateFilters().empty());
}

TEST_F(VarzelRegister, OtherLibrariesSkipped_BrokenFileReportedAsFailure_PluginsStillRegistered) {
  add(VZ_COM_TEST_PLUGIN_MODULE, "plugin.so");
  add(VZ_COM_TEST_NO_ENTRY_MODULE, "library.so");
  std::ofstream(_dir / "broken.so") << "not a shared object";
  std::ofstream(_dir / "notes.txt") << "ignored";
  const ToolRun run = runTool(dir());
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("library.so: not a plug-in, skipped"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("broken.so: cannot load"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("plugin.so: registered"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("notes.txt"), std::string::npos) << run.output;
  EXPECT_TRUE(findClass(CLSID_VzTestObject));
}

TEST_F(VarzelRegister, MissingDirectoryAndUnknownOptionFail) {
  ToolRun run = runTool(quoted(_dir / "missing"));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("missing: cannot read"), std::string::npos) << run.output;
  run = runTool("-x");
  EXPECT_EQ(run.status, 2) << run.output;
}

}  // namespace
