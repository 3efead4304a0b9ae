// varzel-register over a directory of modules, into a temporary store.
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <linux/capability.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "class_registry.h"
#include "test_plugin.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::com;

// A path in single quotes, for the shell.
std::string quoted(const fs::path& path) {
  // Wraps the path in single quotes so the shell keeps spaces as part of one argument, e.g. /tmp/a
  // b becomes '/tmp/a b'.
  std::string text(1, '\'');
  text += path.string();
  text += '\'';
  return text;
}

// Result of one tool run: status is the exit code or a negative or signal-based value when the
// tool did not exit normally, and output holds standard output and standard error together.
struct ToolRun {
  int status;
  std::string output;
};

// Runs the tool through the shell with args pasted in unchanged, so callers must quote paths
// themselves, as dir() does; 2>&1 merges standard error into the captured output.
ToolRun runTool(const std::string& args) {
  const std::string command = std::string("'") + VZ_REGISTER_TOOL + "' " + args + " 2>&1";
  ToolRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  // status stays -1 and output empty when the shell cannot be started.
  if (pipe == nullptr) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // A tool killed by a signal reports -1 here, unlike runToolAs.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The tool run by a child that first calls `prepare` (limits of its own);
// its output and exit status.
ToolRun runToolAs(const std::function<void()>& prepare, const std::vector<std::string>& args) {
  // execv takes char* const[], hence the const_casts; the pointers point into args, which stays
  // alive until the child has exec'd.
  std::vector<char*> argv{const_cast<char*>(VZ_REGISTER_TOOL)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  ToolRun run{-1, {}};
  if (::pipe(out) != 0) return run;
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  // In the child, both output streams go to the pipe before prepare runs, so prepare's limits
  // apply only to the exec'd tool and never to the test process; 127 is the exit status if execv
  // fails.
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    prepare();
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char buffer[512];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A killed child is reported as 128 plus the signal number, e.g. SIGKILL (9) gives 137, so it
  // can never pass as exit status 1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Each test gets a fresh temporary directory, removed in TearDown; the test plug-in's classes and
// filter are unregistered first so leftovers in the store cannot make a check pass.
class VarzelRegister : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable buffer.
    std::string pattern = fs::temp_directory_path() / "vz_register_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _dir = pattern;
    unregisterClass(CLSID_VzTestObject);
    unregisterClass(CLSID_VzTestPage);
    unregisterFilter(CLSID_VzTestObject);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(_dir, ec);
  }

  // copy_file with default options throws when the name already exists in the directory.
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
  // The stored module path is expected to be the resolved absolute path of the copy, not the
  // quoted string passed on the command line.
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

// A store that does not take the write: unregistering, as registering,
// says FAILED of the module whose removal was not written and ends with 1;
// its registration stays.
TEST_F(VarzelRegister, UnregisteringThatIsNotWrittenFails) {
  add(VZ_COM_TEST_PLUGIN_MODULE, "plugin.so");
  const fs::path store = std::getenv("VARZEL_REGISTRY");
  // arrange runs in the test process before the tool starts; prepare runs in the forked child just
  // before execv.
  const struct {
    const char* name;
    std::function<void()> arrange;  // in the test
    std::function<void()> prepare;  // in the tool's process
  } cases[] = {
      {"a file size limit of 0", [] {},
       [] {
         // A zero file size limit makes every write that extends a file fail, only in the tool's
         // process.
         const rlimit none{0, 0};
         ::setrlimit(RLIMIT_FSIZE, &none);
       }},
      // Root writes any folder: the tool runs without that privilege.
      {"a read-only registry folder", [&] { fs::permissions(store, fs::perms::owner_read | fs::perms::owner_exec); },
       [] {
         ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
         ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
       }},
  };
  // Each case is run registering and then unregistering; for unregistering the module is first
  // registered normally so there is a registration to remove.
  for (const bool unregister : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (unregister ? ", unregistering" : ", registering"));
      if (unregister) {
        ASSERT_EQ(runTool(dir()).status, 0);
      }
      c.arrange();
      std::vector<std::string> args{_dir.string()};
      if (unregister) args.insert(args.begin(), "-u");
      const ToolRun run = runToolAs(c.prepare, args);
      // Write permission comes back before any check, so the cleanup run below and later cases can
      // write to the store again.
      fs::permissions(store, fs::perms::owner_all);
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find("plugin.so: FAILED"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find(unregister ? "plugin.so: unregistered" : "plugin.so: registered"), std::string::npos)
          << run.output;
      // The class must still be present only when unregistering failed, and absent when
      // registering failed.
      EXPECT_EQ(findClass(CLSID_VzTestObject).has_value(), unregister);
      EXPECT_EQ(enumerateFilters().size(), unregister ? 1u : 0u);
      // Cleanup so the next case starts with nothing registered.
      ASSERT_EQ(runTool("-u " + dir()).status, 0);
    }
  }
}

TEST_F(VarzelRegister, OtherLibrariesSkipped_BrokenFileReportedAsFailure_PluginsStillRegistered) {
  add(VZ_COM_TEST_PLUGIN_MODULE, "plugin.so");
  add(VZ_COM_TEST_NO_ENTRY_MODULE, "library.so");
  // A .so file that is not a shared object: dlopen fails on it, which counts as a failure.
  std::ofstream(_dir / "broken.so") << "not a shared object";
  // Not a .so file, so the tool never lists it; the check on notes.txt below expects no mention at
  // all.
  std::ofstream(_dir / "notes.txt") << "ignored";
  const ToolRun run = runTool(dir());
  // The broken module alone makes the status 1, although the plug-in was registered.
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
  // An unknown option is a usage error, which has its own status of 2.
  EXPECT_EQ(run.status, 2) << run.output;
}

}  // namespace
