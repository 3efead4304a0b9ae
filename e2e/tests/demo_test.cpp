// The demonstration as tools/demo runs it (varzel-demo inside tools/netns-run,
// on a display of its own through tools/with-display where none is given):
// what its command lines do, and that a signal, to it, to the wrappers or to
// their whole group as a terminal's Ctrl-C sends it, ends every process it
// started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "system_rig.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The file's bytes; those read before an error (a process's file under
// /proc that went with it).
std::string readText(const fs::path& file) {
  std::string text;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// A folder of its own below the test's output folder, made empty.
fs::path freshFolder(const std::string& name) {
  const fs::path folder = fs::path(VZ_TEST_OUTPUT_DIR) / "demo" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The process's start time since boot (field 22 of its stat), -1 once it is gone:
// with its id, the process itself, not a later one that got the same id.
long long startTime(pid_t pid) {
  std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) return std::stoll(field);
  return -1;
}

std::string nameOf(pid_t pid) {
  std::string name = readText("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// Every process below `root` (its children, theirs, ...), by id, with its start time.
std::map<pid_t, long long> descendants(pid_t root) {
  std::map<pid_t, long long> found;
  std::vector<pid_t> parents{root};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
      std::istringstream children(readText(task.path() / "children"));
      for (pid_t child = 0; children >> child;) {
        if (found.emplace(child, startTime(child)).second) parents.push_back(child);
      }
    }
  }
  return found;
}

std::vector<std::string> namesOf(const std::map<pid_t, long long>& processes) {
  std::vector<std::string> names;
  for (const auto& entry : processes) names.push_back(nameOf(entry.first));
  return names;
}

// Whether the four programs of the demonstration run below `root`.
bool systemRuns(pid_t root) {
  const std::vector<std::string> names = namesOf(descendants(root));
  const auto count = [&](const char* name) { return std::count(names.begin(), names.end(), name); };
  return count("orrinhost") == 1 && count("pellamdesk") == 2 && count("tesseldesk") == 1;
}

// The demonstration's command lines: --help and -h print the usage, what it
// cannot take ends it with status 2 and says why; none of them makes a
// folder or starts anything.
TEST(Demo, CommandLines) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* said;  // on standard output for status 0, else on standard error
  } cases[] = {
      {{"--help"}, 0, "usage: varzel-demo OUTPUT_FOLDER [SECONDS]"},
      {{"-h"}, 0, "usage: varzel-demo OUTPUT_FOLDER [SECONDS]"},
      {{"out", "--help"}, 0, "usage: varzel-demo"},
      {{"--bogus-option"}, 2, "varzel-demo: unknown option '--bogus-option'"},
      {{"out", "-x"}, 2, "varzel-demo: unknown option '-x'"},
      {{}, 2, "varzel-demo: no output folder given"},
      {{"out", "5", "more"}, 2, "varzel-demo: too many arguments"},
      {{"out", "ten"}, 2, "SECONDS must be a whole number from 1 to 3600, not 'ten'"},
      {{"out", "0"}, 2, "SECONDS must be a whole number from 1 to 3600, not '0'"},
      {{"out", "3601"}, 2, "SECONDS must be a whole number from 1 to 3600, not '3601'"},
  };
  const fs::path folder = freshFolder("command-lines");
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += " " + a;
    SCOPED_TRACE(line);
    const fs::path out = folder / "out.txt", err = folder / "err.txt";
    std::string command = "cd '" + folder.string() + "' && '" VZ_DEMO "'" + line + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string said = readText(c.status == 0 ? out : err);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path() != out && entry.path() != err) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

// Stopped while its programs run: SIGTERM to varzel-demo itself; SIGINT or
// SIGTERM to the namespace's wrapper, which passes it on through the
// display's; and SIGINT to the wrappers' whole process group, as a
// terminal's Ctrl-C. Every process below the wrapper (the programs, the
// virtual display) ends, and varzel-demo says where its output is.
TEST(Demo, StoppedBySignalLeavesNoProcess) {
  enum class To { Demo, Wrapper, Group };
  const struct {
    const char* what;
    To to;
    int signal;
    bool ownDisplay;  // no DISPLAY: tools/with-display starts a virtual one
  } cases[] = {
      {"SIGTERM to varzel-demo", To::Demo, SIGTERM, false},
      {"SIGINT to the wrapper", To::Wrapper, SIGINT, true},
      {"SIGTERM to the wrapper", To::Wrapper, SIGTERM, true},
      {"SIGINT to the group (Ctrl-C)", To::Group, SIGINT, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = freshFolder(std::string("signal-") + std::to_string(&c - cases));
    std::vector<std::string> command{"--"};
    if (c.ownDisplay) command.insert(command.end(), {"env", "-u", "DISPLAY", VZ_WITH_DISPLAY});
    command.insert(command.end(), {VZ_DEMO, (folder / "out").string(), "60"});
    Program wrapper(VZ_NETNS_RUN, command, {}, (folder / "wrapper.log").string());
    ASSERT_TRUE(wrapper.started());
    ASSERT_TRUE(waitUntil([&] { return systemRuns(wrapper.pid()); }, 180s))
        << "the programs did not all start: " << testing::PrintToString(namesOf(descendants(wrapper.pid())))
        << "\n" << readText(folder / "wrapper.log");
    const std::map<pid_t, long long> started = descendants(wrapper.pid());
    switch (c.to) {
      case To::Demo:
        for (const auto& [pid, start] : started)
          if (nameOf(pid) == "varzel-demo") kill(pid, c.signal);
        break;
      case To::Wrapper: kill(wrapper.pid(), c.signal); break;
      case To::Group: wrapper.signal(c.signal); break;
    }
    EXPECT_EQ(wrapper.waitForExit(60s), 128 + c.signal);
    // The virtual display's server may still be on its way out.
    std::vector<std::string> left;
    waitUntil(
        [&] {
          left.clear();
          for (const auto& [pid, start] : started)
            if (start >= 0 && startTime(pid) == start) left.push_back(std::to_string(pid) + " " + nameOf(pid));
          return left.empty();
        },
        30s);
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
    const std::string log = readText(folder / "wrapper.log");
    EXPECT_NE(log.find("varzel-demo: stopped by a signal; every program it started is ended. What it found so far "
                       "is in " + (folder / "out").string() + "/summary.txt"),
              std::string::npos)
        << log;
  }
}

// A signal that comes while the rig starts a program ends that one too: a
// process starting programs back to back, signalled once a different number
// of them ran in each round; every program it started (each writes its id
// first) is gone.
TEST(Demo, ASignalWhileAProgramStartsEndsItToo) {
  const fs::path folder = freshFolder("signal-while-starting");
  const auto idsIn = [](const fs::path& file) {
    std::vector<pid_t> ids;
    std::ifstream written(file);
    for (pid_t id; written >> id;) ids.push_back(id);
    return ids;
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path ids = folder / ("ids-" + std::to_string(round));
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
      std::vector<std::unique_ptr<Program>> programs;
      const std::vector<std::string> command{"-c", "echo $$ >> '" + ids.string() + "'; exec sleep 30"};
      for (int i = 0; i < 60; ++i)
        programs.push_back(std::make_unique<Program>("sh", command, std::vector<std::string>{}, ""));
      for (;;) pause();
    }
    const bool started = waitUntil([&] { return idsIn(ids).size() > static_cast<std::size_t>(round); }, 30s);
    kill(starter, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(starter, &status, 0), starter);
    ASSERT_TRUE(started) << "the programs did not start";
    // A program the rig missed still writes its id and runs on.
    std::this_thread::sleep_for(300ms);
    std::vector<pid_t> left;
    for (const pid_t id : idsIn(ids)) {
      const std::string stat = readText("/proc/" + std::to_string(id) + "/stat");
      const std::size_t close = stat.rfind(')');
      if (close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0) left.push_back(id);
    }
    for (const pid_t id : left) kill(id, SIGKILL);
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
  }
}

// A Ctrl-C reaches every wrapper and their command at once; the namespace's
// wrapper around the display's must end only after its command did, with its
// status. Bash came back from a wait with the signal's status while the
// command ran on, where a second signal came during the first's trap: a race,
// so several rounds.
TEST(Demo, NestedWrappersEndAfterTheirCommandOnCtrlC) {
  const fs::path folder = freshFolder("nested-wrappers");
  const fs::path ready = folder / "ready", ended = folder / "ended";
  // Takes a while to end on SIGINT, as the programs do, then ends with 7.
  const std::string command = "trap 'sleep 0.3; touch \"" + ended.string() + "\"; exit 7' INT; touch \"" +
                              ready.string() + "\"; sleep 30 & wait";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(ready);
    fs::remove(ended);
    Program wrapper(VZ_NETNS_RUN, {"--", "env", "-u", "DISPLAY", VZ_WITH_DISPLAY, "bash", "-c", command}, {},
                    (folder / "wrapper.log").string());
    ASSERT_TRUE(wrapper.started());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(ready); }, 60s)) << readText(folder / "wrapper.log");
    wrapper.signal(SIGINT);
    EXPECT_EQ(wrapper.waitForExit(60s), 7) << readText(folder / "wrapper.log");
    EXPECT_TRUE(fs::exists(ended)) << "the wrappers ended before their command";
  }
}

}  // namespace
}  // namespace e2e
