// Every program's start where it cannot run, as a user meets it: --help
// prints its usage and starts nothing; an X display that cannot be opened
// (none set, no server at the one named) ends a GUI program with status 1
// and one line naming it, and runs the sender host without a window; a
// server gone in the first moments of a start ends each program by itself,
// never by a signal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "netns_test.h"
#include "own_namespace.h"
#include "private_display.h"
#include "system_rig.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kGuiPrograms[] = {"orrinpanel", "pellamdesk", "pellampanel", "tesseldesk", "tesselpanel"};

// The name of a display no server answers at.
std::string deadDisplay() { return PrivateDisplay::unusedName(); }

std::string readText(const std::string& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of its own for a run's home, configuration and settings store.
std::string freshFolder(const std::string& name) {
  const fs::path folder = fs::path(scenarioFolder()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder / "home");
  return folder.string();
}

// The program run as a user starts it, the display named by `display`
// (empty: none set), its home, configuration and store in `folder/home`;
// its exit code (-1: still running after a generous wait) and what it wrote.
struct Ran {
  int exitCode;
  std::string output;
};
Ran runProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& display,
               const std::string& folder) {
  const std::string home = folder + "/home";
  Program run(std::string(VZ_PROGRAM_DIR) + "/" + program, arguments,
              {"DISPLAY=" + display, "QT_QPA_PLATFORM=", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
               "VARZEL_REGISTRY=" + home + "/store"},
              folder + "/" + program + ".log");
  const int exitCode = run.waitForExit(60s);
  return {exitCode, readText(folder + "/" + program + ".log")};
}

// What the run left in its home: nothing where nothing started.
std::vector<std::string> leftIn(const std::string& folder) {
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder + "/home"))
    left.push_back(fs::relative(entry.path(), folder + "/home").string());
  return left;
}

// Runs the test again in a network namespace of its own (its programs open
// sockets); there, a rig whose store has the plug-ins. Null in the process
// that started it, and where the rig could not be made.
std::unique_ptr<SystemRig> rigInOwnNamespace() {
  if (!std::getenv(kInside)) {
    EXPECT_EQ(runInOwnNamespace(0), 0);
    return nullptr;
  }
  auto rig = std::make_unique<SystemRig>(scenarioFolder(), std::string(VZ_TEST_OUTPUT_DIR) + "/store-template");
  EXPECT_TRUE(rig->ready()) << "see " << rig->folder();
  return rig->ready() ? std::move(rig) : nullptr;
}

// --help and -h, also where a display could not be opened: the usage on
// standard output, status 0, nothing written. (The desks and the remote
// controls started, and ended by abort() without a display.)
TEST(ProgramStart, HelpPrintsTheUsageAndStartsNothing) {
  const std::string dead = deadDisplay();
  std::vector<std::string> programs(std::begin(kGuiPrograms), std::end(kGuiPrograms));
  programs.insert(programs.end(), {"orrinhost", "varzel-register", "varzel-stamp-source", "varzel-watch"});
  for (const std::string& program : programs) {
    for (const char* option : {"--help", "-h"}) {
      SCOPED_TRACE(program + " " + option);
      const std::string folder = freshFolder(program + option);
      const Ran run = runProgram(program, {option}, dead, folder);
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_EQ(run.output.rfind("usage: ", 0), 0u) << run.output;
      EXPECT_NE(run.output.substr(0, run.output.find('\n')).find(program), std::string::npos) << run.output;
      EXPECT_EQ(leftIn(folder), std::vector<std::string>{});
    }
  }
}

// A GUI program whose display cannot be opened ends with 1 and one line
// naming it, having written nothing. (Each ended by abort(), status 134,
// after the toolkit's lines that speak of reinstalling it.)
TEST(ProgramStart, ADisplayThatCannotBeOpenedEndsAGuiProgramWithOneLine) {
  const std::string dead = deadDisplay();
  for (const char* program : kGuiPrograms) {
    for (const std::string& display : {dead, std::string()}) {
      SCOPED_TRACE(std::string(program) + " DISPLAY=" + display);
      const std::string folder = freshFolder(std::string(program) + (display.empty() ? "-unset" : "-dead"));
      const Ran run = runProgram(program, {}, display, folder);
      EXPECT_EQ(run.exitCode, 1) << run.output;
      const std::string line =
          display.empty() ? std::string(program) + ": cannot open an X display (DISPLAY is not set); ending\n"
                          : std::string(program) + ": cannot open the X display " + display +
                                " (no X server takes a connection there); ending\n";
      EXPECT_EQ(run.output, line);
      EXPECT_EQ(leftIn(folder), std::vector<std::string>{});
    }
  }
}

// The sender host runs without a window where its display cannot be
// opened, as without $DISPLAY, and says so once. (It ended by abort().)
TEST(ProgramStart, TheSenderHostRunsWithoutTheDisplayItCannotOpen) {
  SKIP_OUTSIDE_NETNS();
  const std::unique_ptr<SystemRig> made = rigInOwnNamespace();
  if (made == nullptr) return;
  SystemRig& rig = *made;
  const std::string dead = deadDisplay();
  rig.setDisplay(dead);
  Program& host = rig.startHost({"--source", "clock", "--run-time", "3"});
  EXPECT_TRUE(rig.waitForSenderEngine(60s)) << rig.output(host);
  EXPECT_EQ(host.waitForExit(90s), 0) << rig.output(host);
  const std::string output = rig.output(host);
  const std::string line = "orrinhost: cannot open the X display " + dead +
                           " (no X server takes a connection there); running without a display\n";
  EXPECT_EQ(output.rfind(line, 0), 0u) << output;
  EXPECT_EQ(output.find("cannot open", line.size()), std::string::npos) << output;
}

// A server that goes away within the first moments of a start, at several
// moments from the program's start on: each program ends by itself (1; the
// host 0 where it ran on without a window), never by a signal, and never
// with the toolkit's lines. The moment each meets varies with the machine's
// load; every one must hold. (15 of 40 such starts ended by abort().)
TEST(ProgramStart, AServerGoneAsAProgramStartsEndsItByItself) {
  SKIP_OUTSIDE_NETNS();
  const std::unique_ptr<SystemRig> made = rigInOwnNamespace();
  if (made == nullptr) return;
  SystemRig& rig = *made;
  struct ProgramCase {
    const char* name;
    Program& (*start)(SystemRig&);
  };
  const ProgramCase programs[] = {
      {"orrinhost", [](SystemRig& r) -> Program& { return r.startHost({"--source", "clock", "--run-time", "3"}); }},
      {"orrinpanel", [](SystemRig& r) -> Program& { return r.startSenderPanel(); }},
      {"pellamdesk", [](SystemRig& r) -> Program& { return r.startReceiver(); }},
      {"pellampanel", [](SystemRig& r) -> Program& { return r.startReceiverPanel(); }},
      {"tesseldesk", [](SystemRig& r) -> Program& { return r.startMultiReceiver(); }},
      {"tesselpanel", [](SystemRig& r) -> Program& { return r.startMultiReceiverPanel(); }},
  };
  for (const ProgramCase& p : programs) {
    for (const auto after : {0ms, 10ms, 25ms, 50ms, 100ms, 200ms}) {
      SCOPED_TRACE(std::string(p.name) + " server gone after " + std::to_string(after.count()) + " ms");
      PrivateDisplay server;
      ASSERT_TRUE(server.ok()) << "no Xvfb";
      rig.setDisplay(server.name());
      Program& program = p.start(rig);
      std::this_thread::sleep_for(after);
      server.end();
      const int exitCode = program.waitForExit(90s);
      const std::string output = rig.output(program);
      EXPECT_TRUE(exitCode == 0 || exitCode == 1)
          << "ended with " << exitCode << " (-1: still running; 128 + n: signal n)\n" << output;
      EXPECT_EQ(exitCode == 0, std::string(p.name) == "orrinhost" &&
                                   output.find("; running without a display") != std::string::npos)
          << output;
      EXPECT_EQ(output.find("Reinstalling"), std::string::npos) << output;
    }
  }
}

}  // namespace
}  // namespace e2e
