// The tools and benchmarks as a user runs them: --help of each prints its
// usage and starts nothing (no build, no package, no namespace, no display,
// no measurement), from any folder; and a signal at any moment of a
// wrapper's start ends the wrapper and its command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of the test's own, made anew.
fs::path freshFolder(const std::string& name) {
  const fs::path folder = fs::path(VZ_TEST_OUTPUT_DIR) / "tools" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Starts `command` in `folder` with `environment` added (a later entry of
// a name replaces the earlier), standard output and error into files
// there, SIGINT, SIGTERM and SIGHUP at their default actions (a test run in
// the background may have inherited SIGINT ignored, which a script then
// could not catch).
pid_t start(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const fs::path& folder) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& extra : environment) {
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    if (extra.back() != '=') env.push_back(extra);  // "NAME=": unset
  }
  std::vector<std::string> args = command;
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code (128 + n for signal n) once the process ended within
// `limit`; -1 while it still runs (it is then ended).
int waitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool running(pid_t pid) {
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0;
}

// What a run left in `folder`: nothing where nothing started.
std::vector<std::string> leftIn(const fs::path& folder) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    left.push_back(fs::relative(entry.path(), folder).string());
  return left;
}

// Commands that a tool starts (builds, packages, namespaces, displays), each
// a stub in `folder`/bin that notes its name in `folder`/started.
fs::path stubs(const fs::path& folder) {
  const fs::path bin = folder / "bin";
  fs::create_directories(bin);
  for (const char* name : {"cmake", "ctest", "ninja", "apt-get", "sudo", "dpkg-query", "unshare", "ip", "nft",
                           "xvfb-run", "Xvfb", "setsid", "prlimit"}) {
    const fs::path stub = bin / name;
    std::ofstream(stub) << "#!/bin/sh\necho " << name << " >> '" << (folder / "started").string() << "'\n";
    fs::permissions(stub, fs::perms::owner_all);
  }
  return bin;
}

// Each tool's and benchmark's --help and -h, run from a folder of its own
// with no display, no namespace and a home of its own: its usage on standard
// output naming its command, status 0, nothing started, nothing written.
// (tools/test and tools/configure ended with 2, tools/with-display gave
// bash's own help of exec, tools/netns-hosts said "bad --hosts", tools/fuzz
// and tools/setup began to set up and build, tools/demo failed outside the
// repository's root; the benchmarks below ended with 1 or 2 for want of a
// display or a namespace, said only "run inside tools/netns-run", or began
// to measure.)
TEST(Tools, HelpPrintsTheUsageAndStartsNothing) {
  struct Command {
    std::string path;  // what is started
    std::string name;  // what its usage names
  };
  std::vector<Command> commands;
  for (const char* tool : {"tools/configure", "tools/demo", "tools/fuzz", "tools/netns-hosts", "tools/netns-run",
                           "tools/setup", "tools/test", "tools/with-display", "e2e/bench/glass-to-glass",
                           "e2e/bench/settings-soak", "e2e/bench/soak"})
    commands.push_back({std::string(VZ_SOURCE_DIR) + "/" + tool, tool});
#ifdef VZ_BENCHMARK_DIR
  for (const char* benchmark :
       {"devices_renderer_bench", "kobase_ini_bench", "sysfilters_codec_bench", "orrin_remote_bench",
        "orrin_start_bench", "pellam_bench", "tessel_streams_bench", "tessel_lock_bench", "pellamui_bench",
        "flockit_invoke_bench", "influx_loopback_bench", "outflux_send_bench", "e2e_glass_bench",
        "e2e_first_picture_bench", "e2e_slow_stream_bench", "e2e_focus_change_bench", "e2e_multi_stream_load_bench",
        "e2e_picture_sheet_bench", "e2e_soak_bench", "e2e_settings_soak_bench"})
    commands.push_back({std::string(VZ_BENCHMARK_DIR) + "/" + benchmark, benchmark});
#endif
  for (const Command& command : commands) {
    for (const char* option : {"--help", "-h"}) {
      SCOPED_TRACE(command.name + " " + option);
      const fs::path folder = freshFolder("help");
      const fs::path bin = stubs(folder);
      const fs::path home = folder / "home";
      fs::create_directories(home);
      const pid_t pid = start({command.path, option},
                              {"PATH=" + bin.string() + ":" + std::getenv("PATH"), "DISPLAY=", "VARZEL_NETNS=",
                               "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                               "VARZEL_REGISTRY=" + (home / "store").string(), "TMPDIR=" + home.string()},
                              folder);
      ASSERT_GT(pid, 0);
      EXPECT_EQ(waitForExit(pid, 60s), 0) << readText(folder / "err.txt");
      const std::string out = readText(folder / "out.txt");
      EXPECT_TRUE(out.find(command.name + " ") != std::string::npos ||
                  out.find(command.name + "\n") != std::string::npos)
          << out;                                           // its own command line
      EXPECT_EQ(out.find("# "), std::string::npos) << out;  // text, not the script's comments
      EXPECT_EQ(readText(folder / "err.txt"), "");
      EXPECT_FALSE(fs::exists(folder / "started")) << readText(folder / "started");
      EXPECT_EQ(leftIn(home), std::vector<std::string>{});
    }
  }
}

// A signal to a wrapper at any moment of its start, before its command's
// process is known among them, ends the command and then the wrapper with
// the signal's status. (tools/with-display dropped a signal that came in
// its first 0.15 s or so: its command and the wrapper ran on.)
TEST(Tools, ASignalAtAnyMomentOfAWrappersStartEndsItAndItsCommand) {
  const struct {
    const char* name;
    std::vector<std::string> wrapper;
  } wrappers[] = {
      {"with-display", {std::string(VZ_SOURCE_DIR) + "/tools/with-display"}},
      {"netns-run", {std::string(VZ_SOURCE_DIR) + "/tools/netns-run", "--"}},
  };
  for (const auto& w : wrappers) {
    if (std::string(w.name) == "netns-run" && std::getenv("VARZEL_NETNS") == nullptr) continue;  // needs its rights
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      for (const auto after : {0ms, 20ms, 100ms, 300ms}) {
        SCOPED_TRACE(std::string(w.name) + " signal " + std::to_string(signal) + " after " +
                     std::to_string(after.count()) + " ms");
        const fs::path folder = freshFolder("signal");
        std::vector<std::string> command = w.wrapper;
        command.insert(command.end(), {"/bin/sh", "-c", "echo $$ > command.pid; exec sleep 300"});
        // No display: tools/with-display starts one of its own.
        const pid_t pid = start(command, {"DISPLAY="}, folder);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(after);
        kill(pid, signal);
        // Generous: a loaded machine starts the virtual display slowly.
        EXPECT_EQ(waitForExit(pid, 90s), 128 + signal) << readText(folder / "err.txt");
        const std::string written = readText(folder / "command.pid");
        const pid_t commandPid = written.empty() ? 0 : std::atoi(written.c_str());
        if (commandPid > 0) {
          EXPECT_FALSE(running(commandPid)) << "the command runs on";
          if (running(commandPid)) kill(commandPid, SIGKILL);
        }
      }
    }
  }
}

}  // namespace
