// The sender host as a program: started in the namespace (on the X display
// tools/with-display gives, or without one), it sends a stream a receiving
// Influx shows, answers remote calls, and ends on a remote quit and on
// SIGTERM with its settings saved, whole even when killed while saving.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OrrinStub.h"
#include "netns_test.h"
#include "not_text_files.h"
#include "orrin_testing.h"
#include "test_group.h"

extern char** environ;

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

// One orrinhost process.
class HostProcess {
 public:
  // `environment`: entries added to this process's (replacing those of the
  // same name); `errors`: a file that takes its standard error; `launcher`:
  // a command that runs the host (prlimit and its options).
  explicit HostProcess(std::vector<std::string> arguments, bool withDisplay = true,
                       const std::vector<std::string>& environment = {}, const std::string& errors = {},
                       const std::vector<std::string>& launcher = {}) {
    arguments.insert(arguments.begin(), VZ_ORRINHOST);
    arguments.insert(arguments.begin(), launcher.begin(), launcher.end());
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (withDisplay || std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    for (const std::string& extra : environment) {
      const std::string name = extra.substr(0, extra.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      env.push_back(extra);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errors.empty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) _pid = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~HostProcess() {
    if (_pid > 0 && !_ended) {
      kill(_pid, SIGKILL);
      waitpid(_pid, nullptr, 0);
    }
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool started() const { return _pid > 0; }
  void signal(int number) { kill(_pid, number); }
  // The exit code once the process ended within `limit`; -1 otherwise.
  int waitForExit(std::chrono::milliseconds limit) {
    int status = 0;
    const bool ended = waitFor([&] { return waitpid(_pid, &status, WNOHANG) == _pid; }, limit);
    if (!ended) return -1;
    _ended = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t _pid = 0;
  bool _ended = false;
};

class OrrinHost : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(registerModules());
    useTestRates();
    // The host starts on the test's own group, its remote control with it.
    std::ofstream(settings) << "[Sender]\nMulticastAddress=" << group.c_str() << "\nCaption=at start\n";
  }

  // A stub on the host's group, once its skeleton answers.
  koObjectPtr<QuietStub> connect(const char* caption = "at start") {
    koObjectPtr<QuietStub> stub(new QuietStub);
    moveTo(*stub, group, 1000);
    stub->open();
    return waitFor([&] { return stub->getCaption() == caption; }, 30s) ? stub : nullptr;
  }

  // A remote quit, sent again until the host ends: it is a one-way call that
  // a loaded machine's full socket buffer may drop. The host's exit code, or
  // -1 when it is still running after a generous wait.
  static int quit(QuietStub& stub, HostProcess& host) {
    for (int tries = 0; tries < 15; ++tries) {
      stub.quit();
      if (const int code = host.waitForExit(2s); code >= 0) return code;
    }
    return -1;
  }

  const koString group = testGroup();
  const std::string settings = scratchDirectory() + "/host.ini";
};

TEST_F(OrrinHost, SendsAnswersAndEndsOnARemoteQuitWithItsSettingsSaved) {
  Probe main(group, MainVideo);
  HostProcess host({"--settings", settings, "--source", "clock"});
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(main.waitForStream(45s));
  EXPECT_TRUE(waitFor([&] { return main.mediaType().find("RGB 320x240") != std::string::npos; }, 5s))
      << main.mediaType();
  koObjectPtr<QuietStub> stub = connect();
  ASSERT_TRUE(stub);
  EXPECT_EQ(stub->getVideoSourceFriendlyName(stub->getVideoSource()), "Digital Clock");
  // The preview scales the whole picture into its window.
  EXPECT_EQ(stub->getVideoWindowPolicy(), 0);
  EXPECT_TRUE(stub->getKeepVideoAspect());
  stub->setCaption("from afar");
  EXPECT_EQ(stub->getCaption(), "from afar");
  EXPECT_EQ(quit(*stub, host), 0);
  stub->close();
  const std::string saved = readText(settings);
  EXPECT_NE(saved.find("Caption=from afar"), std::string::npos) << saved;
  EXPECT_NE(saved.find(std::string("MulticastAddress=") + group.c_str()), std::string::npos) << saved;
  EXPECT_NE(saved.find("VideoSource=Digital Clock"), std::string::npos) << saved;
}

TEST_F(OrrinHost, EndsOnSigtermWithItsSettingsSavedAlsoWithoutADisplay) {
  Probe main(group, MainVideo);
  HostProcess host({"--settings", settings, "--source", "still", "--run-time", "60"}, false);
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(main.waitForStream(45s));
  koObjectPtr<QuietStub> stub = connect();
  ASSERT_TRUE(stub);
  stub->setFocusDisplay(2);  // rebuilt beside the channel: shows once carried out
  EXPECT_TRUE(waitFor([&] { return stub->getFocusDisplay() == 2; }, 5s));
  stub->close();
  host.signal(SIGTERM);
  EXPECT_EQ(host.waitForExit(10s), 0);
  const std::string saved = readText(settings);
  EXPECT_NE(saved.find("FocusDisplay=Bulgelens"), std::string::npos) << saved;
  EXPECT_NE(saved.find("VideoSource=Still Picture"), std::string::npos) << saved;
}

// A settings file saved with a UTF-8 byte-order mark: the host starts on its
// group with its caption, and saves over it with one section "Sender".
TEST_F(OrrinHost, ReadsAndSavesOverAFileWithAByteOrderMark) {
  std::ofstream(settings) << "\xEF\xBB\xBF[Sender]\nMulticastAddress=" << group.c_str() << "\nCaption=at start\n";
  HostProcess host({"--settings", settings, "--source", "clock"}, false);
  ASSERT_TRUE(host.started());
  koObjectPtr<QuietStub> stub = connect();
  ASSERT_TRUE(stub) << "the file's group and caption were not read";
  stub->setCaption("saved");
  stub->quit();
  EXPECT_EQ(host.waitForExit(10s), 0);
  stub->close();
  const std::string saved = readText(settings);
  EXPECT_EQ(saved.find("[Sender]"), saved.rfind("[Sender]")) << saved;
  EXPECT_NE(saved.find("Caption=saved"), std::string::npos) << saved;
}

// Started as the README shows (no --settings), the host keeps its settings
// in the user's configuration folder: the presenter's caption, focus
// display and group come back at the next start.
TEST_F(OrrinHost, KeepsItsSettingsInTheConfigurationFolder) {
  const std::string config = scratchDirectory() + "/config";
  std::filesystem::remove_all(config);
  std::filesystem::create_directories(config + "/varzel");
  const std::string file = config + "/varzel/orrinhost.ini";
  std::filesystem::copy_file(settings, file);  // the group chosen at an earlier start
  const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + config};
  {
    HostProcess host({"--source", "clock"}, true, environment);
    koObjectPtr<QuietStub> stub = connect();
    ASSERT_TRUE(stub);
    stub->setCaption("kept");
    stub->setFocusDisplay(1);
    EXPECT_EQ(quit(*stub, host), 0);
    stub->close();
  }
  EXPECT_NE(readText(file).find("FocusDisplay=PartialZoom"), std::string::npos) << readText(file);
  HostProcess host({"--source", "clock"}, true, environment);
  koObjectPtr<QuietStub> stub = connect("kept");
  ASSERT_TRUE(stub) << "the caption did not come back";
  EXPECT_EQ(stub->getFocusDisplay(), 1);
  EXPECT_EQ(stub->getAddress(), group);
  EXPECT_EQ(quit(*stub, host), 0);
  stub->close();
}

// Waits for an event of `mask` on a file of that name in the folder `watch`
// (an inotify descriptor) watches; false after `limit`.
bool waitForEvent(int watch, std::uint32_t mask, const std::string& name, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  alignas(inotify_event) char events[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd ready{watch, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t got = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if ((event->mask & mask) && event->len > 0 && name == event->name) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// SIGKILL during the save that SIGTERM starts: within a millisecond of the
// opening of its temporary file, or of the first time a file is renamed over
// the settings file (a save of one write per key has many more to make).
// The file is the one the host found or the one a whole save writes, never a
// mix of them, and the next save leaves no temporary file behind.
TEST_F(OrrinHost, KilledWhileSavingLeavesTheOldSettingsOrTheNew) {
  const std::string before = readText(settings);
  const std::string name = std::filesystem::path(settings).filename();
  auto runUntilSaving = [&](std::uint32_t killAfter, int delayUs) {
    HostProcess host({"--settings", settings, "--source", "clock"}, false);
    koObjectPtr<QuietStub> stub = connect();
    ASSERT_TRUE(stub);
    stub->setCaption("saved whole");
    ASSERT_EQ(stub->getCaption(), "saved whole");
    stub->close();
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, scratchDirectory().c_str(), IN_OPEN | IN_MOVED_TO), 0);
    host.signal(SIGTERM);
    if (killAfter != 0) {
      const std::string file = killAfter == IN_OPEN ? name + ".tmp" : name;
      EXPECT_TRUE(waitForEvent(watch, killAfter, file, 30s)) << "no save began";
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
      host.signal(SIGKILL);
      EXPECT_NE(host.waitForExit(10s), -1);
    } else {
      EXPECT_EQ(host.waitForExit(10s), 0);
    }
    ::close(watch);
  };
  runUntilSaving(0, 0);
  const std::string after = readText(settings);
  ASSERT_NE(after.find("Caption=saved whole"), std::string::npos) << after;
  std::mt19937 random(56);
  std::uniform_int_distribution<int> delay(0, 1000);
  for (int trial = 0; trial < 6; ++trial) {
    std::ofstream(settings) << before;
    runUntilSaving(trial % 2 ? IN_MOVED_TO : IN_OPEN, delay(random));
    const std::string now = readText(settings);
    EXPECT_TRUE(now == before || now == after) << "trial " << trial << ":\n" << now;
  }
  std::ofstream(settings) << before;
  runUntilSaving(0, 0);
  EXPECT_EQ(readText(settings), after);
  EXPECT_FALSE(std::filesystem::exists(settings + ".tmp"));
}

// A FIFO (or any file that is not a regular one) as --settings is refused
// for reading and for writing, and the host still ends on time.
TEST_F(OrrinHost, RefusesAFifoAsItsSettingsFileWithoutHanging) {
  const std::string fifo = scratchDirectory() + "/host.fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string errors = scratchDirectory() + "/fifo.err";
  HostProcess host({"--settings", fifo, "--source", "clock", "--run-time", "2"}, false, {}, errors);
  ASSERT_TRUE(host.started());
  EXPECT_EQ(host.waitForExit(60s), 1) << readText(errors);
  EXPECT_NE(readText(errors).find("cannot read " + fifo), std::string::npos) << readText(errors);
  EXPECT_NE(readText(errors).find(fifo + " not written"), std::string::npos) << readText(errors);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// What stands at --settings: a file that is no settings file of the sender's
// is refused at start and left as it was (the host says so and why, and ends
// with 1, as its settings were not saved); an empty one, or one of comment
// lines only, is a new one, as where no file stands: the host starts with its
// defaults and writes its settings into it at exit, the comments kept.
TEST_F(OrrinHost, SavesIntoAnEmptyFileAndLeavesOneItCouldNotReadAsItWas) {
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("[Sender]\r\nCaption=wide\r\n")) utf16 += {c, '\0'};
  const struct {
    const char* name;
    std::string content;
    bool saved;
    const char* why;  // said when it is not saved
  } cases[] = {
      {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20), false,
       "no text: it holds NUL bytes"},
      {"UTF-16 text", utf16, false, "UTF-16 text"},
      {"another engine's settings", "[Receiver]\nMulticastAddress=234.5.6.7\n", false,
       "it holds no section [Sender]"},
      {"no bytes", "", true, ""},
      {"a byte-order mark and blank lines", "\xEF\xBB\xBF\n \r\n\t\n", true, ""},
      {"comment lines", "; the sender's settings\n\n  ; kept by hand\r\n;\n", true, ""},
      {"comment lines with lone CR line ends", "; the sender's settings\r\r; kept by hand\r", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = scratchDirectory() + "/not-settings", errors = scratchDirectory() + "/refused.err";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    HostProcess host({"--settings", file, "--source", "clock", "--run-time", "2"}, false, {}, errors);
    ASSERT_TRUE(host.started());
    EXPECT_EQ(host.waitForExit(60s), c.saved ? 0 : 1) << readText(errors);
    const std::string said = readText(errors), now = readText(file);
    EXPECT_EQ(said.find("cannot read " + file + ": " + c.why + "\n") == std::string::npos, c.saved) << said;
    EXPECT_EQ(said.find(file + " not written") == std::string::npos, c.saved) << said;
    if (c.saved) {
      EXPECT_NE(now.find("[Sender]"), std::string::npos) << now;
      EXPECT_NE(now.find("VideoSource=Digital Clock"), std::string::npos) << now;
      for (const char* comment : {"; the sender's settings", "; kept by hand"}) {
        if (c.content.find(comment) != std::string::npos) {
          EXPECT_NE(now.find(comment), std::string::npos) << now;
        }
      }
    } else {
      EXPECT_EQ(now, c.content);
    }
  }
}

// A settings file with the line ends of any editor (LF, CR LF, or a lone CR
// as old Mac editors wrote), after a comment or not: the host starts with its
// values, and its save keeps the comment and the file's line ends.
TEST_F(OrrinHost, ReadsAndSavesItsSettingsFileAsItsLinesEnd) {
  const struct {
    const char* name;
    std::string comment;
    std::string end;
  } cases[] = {{"lone CR after a comment", "; my sender", "\r"},
               {"lone CR", "", "\r"},
               {"CR LF after a comment", "; my sender", "\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& e = c.end;
    std::ofstream(settings, std::ios::binary | std::ios::trunc)
        << (c.comment.empty() ? "" : c.comment + e) << "[Sender]" << e << "MulticastAddress=" << group.c_str() << e
        << "MulticastTimeToLive=3" << e << "MulticastPacketSize=1400" << e << "Caption=at start" << e;
    HostProcess host({"--settings", settings, "--source", "clock"}, false);
    ASSERT_TRUE(host.started());
    koObjectPtr<QuietStub> stub = connect();
    ASSERT_TRUE(stub) << "the file's group and caption were not read";
    EXPECT_EQ(stub->getTimeToLive(), 3u);
    EXPECT_EQ(stub->getPacketSize(), 1400u);
    EXPECT_EQ(quit(*stub, host), 0);
    stub->close();
    const std::string saved = readText(settings);
    EXPECT_EQ(saved.rfind(c.comment + (c.comment.empty() ? "" : e) + "[Sender]" + e, 0), 0u) << saved;
    EXPECT_NE(saved.find(e + "MulticastTimeToLive=3" + e), std::string::npos) << saved;
    EXPECT_NE(saved.find(e + "MulticastPacketSize=1400" + e), std::string::npos) << saved;
    std::string ends = saved;
    for (size_t at = 0; (at = ends.find(e, at)) != std::string::npos;) ends.replace(at, e.size(), "");
    EXPECT_EQ(ends.find_first_of("\r\n"), std::string::npos) << "line ends other than the file's: " << saved;
  }
}

// A settings file the host cannot read (a loop of links) or write (under a
// file size limit, as on a full disk) is said with its cause; the host ends
// with 1, as its settings were not saved, never by SIGXFSZ; the file is left
// as it was and no temporary file is left beside it.
TEST_F(OrrinHost, SaysWhyItCannotReadOrWriteItsSettingsFile) {
  namespace fs = std::filesystem;
  const std::string loop = scratchDirectory() + "/loop.ini", other = scratchDirectory() + "/loop-back.ini";
  fs::remove(loop);
  fs::remove(other);
  fs::create_symlink(other, loop);
  fs::create_symlink(loop, other);
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> launcher;
    std::string said;
  } cases[] = {
      {"a loop of links", loop, {}, "cannot read " + loop + ": Too many levels of symbolic links\n"},
      {"a file size limit below the settings", settings, {"prlimit", "--fsize=512"},
       "cannot write " + settings + ": File too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = fs::is_symlink(c.file) ? std::string() : readText(c.file);
    const std::string errors = scratchDirectory() + "/cause.err";
    HostProcess host({"--settings", c.file, "--source", "clock", "--run-time", "2"}, false, {}, errors, c.launcher);
    ASSERT_TRUE(host.started());
    EXPECT_EQ(host.waitForExit(60s), 1) << readText(errors);
    EXPECT_NE(readText(errors).find(c.said), std::string::npos) << readText(errors);
    if (!before.empty()) {
      EXPECT_EQ(readText(c.file), before);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.file + ".tmp")));
  }
  EXPECT_TRUE(fs::is_symlink(loop));
}

// The settings file saved by an editor as no 8-bit text (UTF-16, say) while
// the host runs: the host's save at SIGTERM leaves every byte of it, says
// why, and the host ends with 1, as its settings were not saved.
TEST_F(OrrinHost, LeavesItsSettingsFileAsItWasWhenItBecameNoText) {
  const std::string text = "[Sender]\r\nMulticastAddress=" + std::string(group.c_str()) + "\r\nCaption=at start\r\n";
  for (const NotTextFile& c : notTextFiles(text)) {
    SCOPED_TRACE(c.name);
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
    const std::string errors = scratchDirectory() + "/wide.err";
    HostProcess host({"--settings", settings, "--source", "clock"}, false, {}, errors);
    ASSERT_TRUE(host.started());
    koObjectPtr<QuietStub> stub = connect();
    ASSERT_TRUE(stub) << readText(errors);
    stub->close();
    // As an editor saves: a new file renamed over the old.
    std::ofstream(settings + ".new", std::ios::binary | std::ios::trunc) << c.bytes;
    std::filesystem::rename(settings + ".new", settings);
    host.signal(SIGTERM);
    EXPECT_EQ(host.waitForExit(30s), 1) << readText(errors);
    EXPECT_NE(readText(errors).find("cannot write " + settings + ": " + c.why + "\n"), std::string::npos)
        << readText(errors);
    EXPECT_EQ(readText(settings), c.bytes);
  }
}

// A FIFO at the settings store's file of the user's values: the engine reads
// nothing from it and writes nothing into it, and never waits on it; the host
// starts, answers and ends on SIGTERM, and the FIFO stays.
TEST_F(OrrinHost, StartsAndEndsWithAFifoAsItsStoreFile) {
  namespace fs = std::filesystem;
  const char* registered = std::getenv("VARZEL_REGISTRY");
  ASSERT_TRUE(registered);
  const fs::path store = scratchDirectory() + "/fifo-store", user = store / "HKEY_CURRENT_USER.reg";
  fs::remove_all(store);
  fs::copy(registered, store, fs::copy_options::recursive);
  fs::remove(user);
  ASSERT_EQ(mkfifo(user.c_str(), 0600), 0);
  const std::string errors = scratchDirectory() + "/fifo-store.err";
  HostProcess host({"--settings", settings, "--source", "clock"}, false, {"VARZEL_REGISTRY=" + store.string()},
                   errors);
  ASSERT_TRUE(host.started());
  koObjectPtr<QuietStub> stub = connect();
  EXPECT_TRUE(stub) << "the host did not start: " << readText(errors);
  if (stub) stub->close();
  host.signal(SIGTERM);
  EXPECT_EQ(host.waitForExit(10s), 0) << readText(errors);
  EXPECT_TRUE(fs::is_fifo(user));
}

// Settings kept in a folder of their own through a link: the save replaces
// the file the link names, and the link stays.
TEST_F(OrrinHost, SavesThroughALinkToItsSettingsFile) {
  namespace fs = std::filesystem;
  const fs::path dotfiles = scratchDirectory() + "/dotfiles", link = scratchDirectory() + "/linked.ini";
  fs::remove_all(dotfiles);
  fs::remove(link);
  fs::create_directories(dotfiles);
  fs::copy_file(settings, dotfiles / "host.ini");
  fs::create_symlink(dotfiles / "host.ini", link);
  HostProcess host({"--settings", link.string(), "--source", "clock"}, false);
  ASSERT_TRUE(host.started());
  koObjectPtr<QuietStub> stub = connect();
  ASSERT_TRUE(stub) << "the file's group and caption were not read through the link";
  stub->setCaption("through the link");
  EXPECT_EQ(quit(*stub, host), 0);
  stub->close();
  EXPECT_TRUE(fs::is_symlink(link));
  const std::string saved = readText(dotfiles / "host.ini");
  EXPECT_NE(saved.find("Caption=through the link"), std::string::npos) << saved;
}

// On a machine where the plug-ins were never registered the engine's start
// shows a box listing what is missing; the host names what registers them on
// standard error, and a signal or the end of its run time ends it while the
// box shows (without a display the box waits off screen, unseen).
TEST_F(OrrinHost, EndsWhileTheMissingPlugInsBoxShows) {
  const struct {
    const char* name;
    int signal;  // 0: the run time ends it
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"run time", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string store = scratchDirectory() + "/empty-store", errors = scratchDirectory() + "/box.err";
    std::filesystem::remove_all(store);
    std::vector<std::string> arguments{"--settings", settings};
    if (c.signal == 0) arguments.insert(arguments.end(), {"--run-time", "3"});
    HostProcess host(arguments, false, {"VARZEL_REGISTRY=" + store}, errors);
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(waitFor([&] { return readText(errors).find("varzel-register") != std::string::npos; }, 20s))
        << readText(errors);
    if (c.signal != 0) host.signal(c.signal);
    EXPECT_EQ(host.waitForExit(30s), 1) << readText(errors);  // the engine did not start
    const std::string said = readText(errors);
    EXPECT_NE(said.find("The following DirectShow Filter was not found."), std::string::npos) << said;
    EXPECT_NE(said.find("Run varzel-register to register the plug-ins."), std::string::npos) << said;
    EXPECT_NE(said.find("the sender engine did not start"), std::string::npos) << said;
  }
}

TEST(OrrinHostCommandLine, HelpAndMistakes) {
  {
    HostProcess help({"--help"}, false);
    EXPECT_EQ(help.waitForExit(10s), 0);
  }
  {
    HostProcess wrong({"--source", "camera"}, false);
    EXPECT_EQ(wrong.waitForExit(10s), 2);
  }
}

}  // namespace
