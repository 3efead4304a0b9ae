// The sender host as a program: started in the namespace (on the X display
// tools/with-display gives, or without one), it sends a stream a receiving
// Influx shows, answers remote calls, and ends on a remote quit and on
// SIGTERM with its settings saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OrrinStub.h"
#include "netns_test.h"
#include "orrin_testing.h"
#include "test_group.h"

extern char** environ;

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

// One orrinhost process.
class HostProcess {
 public:
  // `environment`: entries added to this process's.
  explicit HostProcess(std::vector<std::string> arguments, bool withDisplay = true,
                       const std::vector<std::string>& environment = {}) {
    arguments.insert(arguments.begin(), VZ_ORRINHOST);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (withDisplay || std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&_pid, VZ_ORRINHOST, nullptr, nullptr, argv.data(), envp.data()) != 0) _pid = 0;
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
    return waitFor([&] { return stub->getCaption() == caption; }, 15s) ? stub : nullptr;
  }

  const koString group = testGroup();
  const std::string settings = scratchDirectory() + "/host.ini";
};

TEST_F(OrrinHost, SendsAnswersAndEndsOnARemoteQuitWithItsSettingsSaved) {
  Probe main(group, MainVideo);
  HostProcess host({"--settings", settings, "--source", "clock"});
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(main.waitForStream(15s));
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
  stub->quit();
  EXPECT_EQ(host.waitForExit(10s), 0);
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
  ASSERT_TRUE(main.waitForStream(15s));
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
    stub->quit();
    EXPECT_EQ(host.waitForExit(10s), 0);
    stub->close();
  }
  EXPECT_NE(readText(file).find("FocusDisplay=PartialZoom"), std::string::npos) << readText(file);
  HostProcess host({"--source", "clock"}, true, environment);
  koObjectPtr<QuietStub> stub = connect("kept");
  ASSERT_TRUE(stub) << "the caption did not come back";
  EXPECT_EQ(stub->getFocusDisplay(), 1);
  EXPECT_EQ(stub->getAddress(), group);
  stub->quit();
  EXPECT_EQ(host.waitForExit(10s), 0);
  stub->close();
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
