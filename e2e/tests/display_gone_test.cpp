// Every program whose X display goes away (its server ends under it, as at
// a logout or a closed remote desktop) ends by itself with status 1 and a
// line that says why, having saved what a SIGTERM saves: each runs on an X
// server of its own (the host and the desks drawing pictures into their
// windows, the desks a sender's), once ended by SIGTERM and once by its
// server's end, also while it ends; the settings store's values and the
// configuration files it left are compared.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "netns_test.h"
#include "own_namespace.h"
#include "private_display.h"
#include "settings_store.h"
#include "system_rig.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct ProgramCase {
  const char* name;
  bool showsASender;  // a sender host runs beside it, on the rig's own display
  Program& (*start)(SystemRig&);
  // Whether it is ready for its end: drawing pictures into its windows, or
  // its window shown (a remote control).
  bool (*ready)(SystemRig&, const Program&);
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

bool drawing(SystemRig& rig, const Program& program) {
  return waitUntil([&] { return rig.framesDrawn(program).value_or(0) >= 5; }, 60s);
}
bool shown(SystemRig&, const Program&) { return true; }

const ProgramCase kPrograms[] = {
    {"orrinhost", false, [](SystemRig& rig) -> Program& { return rig.startHost({"--source", "clock"}); },
     [](SystemRig& rig, const Program& host) { return rig.waitForSenderEngine() && drawing(rig, host); }},
    {"pellamdesk", true, [](SystemRig& rig) -> Program& { return rig.startReceiver(); }, drawing},
    {"tesseldesk", true, [](SystemRig& rig) -> Program& { return rig.startMultiReceiver(); },
     [](SystemRig& rig, const Program& desk) {
       return waitUntil([&] { return rig.multiReceiver()._requestAddMediaReceiver("234.5.6.7"); }, 30s) &&
              drawing(rig, desk);
     }},
    {"orrinpanel", false, [](SystemRig& rig) -> Program& { return rig.startSenderPanel(); }, shown},
    {"pellampanel", false, [](SystemRig& rig) -> Program& { return rig.startReceiverPanel(); }, shown},
    {"tesselpanel", false, [](SystemRig& rig) -> Program& { return rig.startMultiReceiverPanel(); }, shown},
};

// What a program left: every value of the settings store (its key and name)
// and every file of its configuration folder.
std::set<std::string> savedBy(const SystemRig& rig, const Program& program) {
  using platform::settings::Hive;
  std::set<std::string> saved;
  const platform::settings::Store store{std::filesystem::path(rig.store())};
  const std::function<void(const std::string&)> walk = [&](const std::string& key) {
    for (const std::string& name : store.valueNames(Hive::CurrentUser, key)) saved.insert(key + "\\" + name);
    for (const std::string& sub : store.subKeys(Hive::CurrentUser, key)) walk(key + "\\" + sub);
  };
  walk("Software");
  std::error_code ec;
  const std::filesystem::path config = rig.configFolder(program);
  for (auto it = std::filesystem::recursive_directory_iterator(config, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file()) saved.insert(std::filesystem::relative(it->path(), config).string());
  return saved;
}

// Whether the process ignores SIGPIPE: a write to the socket of a server
// that went away then fails, where it would end the program at once.
bool ignoresBrokenPipes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGPIPE - 1) & 1) != 0;
  return false;
}

enum class End { Signal, DisplayGone, DisplayGoneWhileEnding };

struct Outcome {
  int exitCode = -1;
  std::string output;
  std::set<std::string> saved;
};

// Starts the program on an X server of its own, with a store of its own,
// and ends it so; what became of it.
Outcome runAndEnd(const ProgramCase& c, End end, const std::string& folder) {
  Outcome run;
  const std::string storeTemplate = std::string(VZ_TEST_OUTPUT_DIR) + "/store-template";
  std::unique_ptr<SystemRig> senderRig;
  if (c.showsASender) {
    senderRig = std::make_unique<SystemRig>(folder + "-sender", storeTemplate);
    EXPECT_TRUE(senderRig->ready()) << "see " << senderRig->folder();
    senderRig->startSender("clock");
  }
  PrivateDisplay server;
  EXPECT_TRUE(server.ok()) << "no Xvfb";
  SystemRig rig(folder, storeTemplate);
  EXPECT_TRUE(rig.ready()) << "see " << rig.folder();
  if (!server.ok() || !rig.ready()) return run;
  rig.setDisplay(server.name());
  Program& program = c.start(rig);
  {
    watch::WindowWatch screen(server.name().c_str());
    EXPECT_TRUE(waitUntil([&] { return !screen.windowsOf(program.pid()).empty(); }, 60s)) << "no window";
    EXPECT_TRUE(c.ready(rig, program)) << "not ready";
    EXPECT_TRUE(ignoresBrokenPipes(program.pid()));
    const auto windows = screen.windowsOf(program.pid());
    if (!windows.empty()) screen.savePng(windows.front().window, rig.folder() + "/" + c.name + ".png");
  }  // the test's own connection goes first
  switch (end) {
    case End::Signal:
      program.signal(SIGTERM);
      break;
    case End::DisplayGone:
      server.end();
      break;
    case End::DisplayGoneWhileEnding:
      program.signal(SIGSTOP);
      program.signal(SIGTERM);
      server.end();
      program.signal(SIGCONT);
      break;
  }
  // No hang: a generous bound, the shutdown itself taking seconds on a loaded machine.
  run.exitCode = program.waitForExit(90s);
  run.output = rig.output(program);
  run.saved = savedBy(rig, program);
  return run;
}

class DisplayGone : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(DisplayGone, EndsWithOneAndSavesWhatASignalSaves) {
  SKIP_OUTSIDE_NETNS();
  if (!std::getenv(kInside)) {
    EXPECT_EQ(runInOwnNamespace(0), 0);
    return;
  }
  const ProgramCase& c = GetParam();
  const std::string folder = scenarioFolder();
  const Outcome signalled = runAndEnd(c, End::Signal, folder + "/signal");
  ASSERT_EQ(signalled.exitCode, 0) << signalled.output;
  ASSERT_FALSE(signalled.saved.empty());

  for (const End end : {End::DisplayGone, End::DisplayGoneWhileEnding}) {
    const bool whileEnding = end == End::DisplayGoneWhileEnding;
    SCOPED_TRACE(whileEnding ? "display gone while it ends" : "display gone");
    const Outcome gone = runAndEnd(c, end, folder + (whileEnding ? "/gone-while-ending" : "/gone"));
    EXPECT_EQ(gone.exitCode, 1) << "not ended by itself with 1 (-1: still running; 128 + n: signal n)\n"
                                << gone.output;
    EXPECT_NE(gone.output.find(std::string(c.name) + ": lost the X display :"), std::string::npos) << gone.output;
    EXPECT_EQ(gone.saved, signalled.saved);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, DisplayGone, ::testing::ValuesIn(kPrograms),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace e2e
