// The library's start and stop: the multicast self-test and its answers,
// a shutdown while remote calls and graph events arrive or after the X
// display went away, and the encoder priority files beside the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "OrrinStub.h"
#include "engine_rig.h"
#include "koFile.h"
#include "log_capture.h"
#include "message_box.h"
#include "not_text_files.h"
#include "orrin_flat.h"
#include "orrin_library.h"
#include "orrin_skeleton.h"
#include "private_display.h"

using namespace orrintest;
using namespace std::chrono_literals;

extern char** environ;

namespace {

// Runs one test of this program (`filter`) as `program` in a process of its
// own, with ORRIN_CHILD set; its exit code, and what it wrote to standard
// error.
int runChild(const std::string& program, const char* filter, std::string* errors = nullptr) {
  std::string filterArg = std::string("--gtest_filter=") + filter;
  char* argv[] = {const_cast<char*>(program.c_str()), filterArg.data(), nullptr};
  const std::string errorFile = scratchDirectory() + "/child.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  setenv("ORRIN_CHILD", "1", 1);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  unsetenv("ORRIN_CHILD");
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return 98;
  int status = 0;
  waitpid(pid, &status, 0);
  if (errors) {
    std::ifstream in(errorFile);
    std::stringstream text;
    text << in.rdbuf();
    *errors = text.str();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

bool isChild() { return std::getenv("ORRIN_CHILD") != nullptr; }

// Runs `body` in a child process whose network namespace is empty (no
// interface is up, so no multicast group can be joined); its exit code.
int inIsolatedChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(OrrinSelfTest, AbortGivesNoEngine) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const int code = inIsolatedChild([] {
    unsetenv("VARZEL_MESSAGEBOX_ANSWER");  // no handler: the box answers Abort
    if (OrrinInitialize(0)) return 1;
    if (OrrinIsInitialized() != 0) return 2;
    return OrrinShutdown() ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
}

TEST(OrrinSelfTest, IgnoreStartsTheEngineAnyway) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const int code = inIsolatedChild([] {
    setenv("VARZEL_MESSAGEBOX_ANSWER", "Ignore", 1);
    useTestRates();
    if (!OrrinInitialize(0)) return 1;
    if (OrrinIsInitialized() != 1) return 2;
    if (!OrrinShutdown()) return 3;
    return OrrinIsInitialized() == 0 ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
}

// The program's handler gets every box: Retry three times runs the test
// four times in all (a new detector each time), then Ignore starts the engine.
TEST(OrrinSelfTest, RetryThreeTimesThenIgnore) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const int code = inIsolatedChild([] {
    int boxes = 0;
    bool textRight = true;
    platform::setMessageBoxHandler([&](std::string_view text, std::string_view caption,
                                       platform::MessageBoxButtons buttons) {
      ++boxes;
      textRight = textRight && text == "Initialization of Multicast went wrong." && caption == "Error" &&
                  buttons == platform::MessageBoxButtons::AbortRetryIgnore;
      return boxes < 4 ? platform::MessageBoxAnswer::Retry : platform::MessageBoxAnswer::Ignore;
    });
    useTestRates();
    if (!OrrinInitialize(0)) return 1;
    if (boxes != 4) return 10 + boxes;
    if (!textRight) return 2;
    if (OrrinIsInitialized() != 1 || !OrrinShutdown()) return 3;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(OrrinSelfTest, PassesWhereMulticastWorks) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  unsetenv("VARZEL_MESSAGEBOX_ANSWER");
  useTestRates();
  ASSERT_TRUE(OrrinInitialize(0));
  EXPECT_EQ(OrrinIsInitialized(), 1);
  EXPECT_TRUE(OrrinShutdown());
  EXPECT_EQ(OrrinIsInitialized(), 0);
  EXPECT_TRUE(OrrinShutdown());  // again: only the core library ends
}

// Remote calls that rebuild the graph and clips whose end rebuilds it on the
// event thread keep coming while the host shuts the library down: it must
// neither hang nor touch freed memory.
TEST(OrrinShutdown, WhileRemoteCallsAndGraphEventsArrive) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const std::string clip = shortClip(0.3);
  ASSERT_FALSE(clip.empty());
  useTestRates();
  ASSERT_TRUE(OrrinInitialize(0));
  const koString group = testGroup();
  orrin::engine()->setAddress(group);
  moveTo(*orrin::skeleton(), group);
  koObjectPtr<QuietStub> stub(new QuietStub);
  moveTo(*stub, group);
  ASSERT_TRUE(stub->open());
  ASSERT_TRUE(waitFor([&] { return stub->getFocusDisplay() == 0 && stub->getValid(); }, 5s));

  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  std::thread remote([&] {
    for (int i = 0; !stop; ++i) {
      switch (i % 3) {
        case 0: stub->setFocusDisplay(i % 4); break;
        case 1: stub->getValid(); break;
        case 2: stub->setFocusFrameVisible(i % 2 == 0); break;
      }
      ++calls;
    }
  });
  // The host plays clips whose ends rebuild the graph on the event thread;
  // the last one ends while the library shuts down.
  for (int i = 0; i < 6; ++i) {
    orrin::engine()->playVideoClip(clip.c_str());
    std::this_thread::sleep_for(250ms);
  }
  auto shutdown = std::async(std::launch::async, [] { return OrrinShutdown(); });
  const bool finished = shutdown.wait_for(30s) == std::future_status::ready;
  stop = true;
  remote.join();
  stub->close();
  ASSERT_TRUE(finished) << "shutdown hung";
  EXPECT_TRUE(shutdown.get());
  EXPECT_EQ(OrrinIsInitialized(), 0);
  EXPECT_GT(calls.load(), 4);
}

// The X server goes away under a running engine, whose local view draws
// into a window of its own: the host's shutdown ends and the process goes
// on. (Xlib ended the process from the window's thread, whose exit
// handlers then waited for the engine lock while the shutdown, holding it,
// waited for the window.)
TEST(OrrinShutdown, AfterItsDisplayWentAway) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  PrivateDisplay server;
  ASSERT_TRUE(server.ok()) << "no Xvfb";
  const char* shared = std::getenv("DISPLAY");
  const std::string sharedDisplay = shared != nullptr ? shared : "";
  setenv("DISPLAY", server.name().c_str(), 1);
  useTestRates();
  const bool started = OrrinInitialize(0);
  if (sharedDisplay.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", sharedDisplay.c_str(), 1);
  ASSERT_TRUE(started);
  int clock = -1;
  for (int i = 0; i < OrrinGetNumVideoSources(); ++i)
    if (std::string(OrrinGetVideoSourceFriendlyName(i)) == "Digital Clock") clock = i;
  ASSERT_GE(clock, 0);
  OrrinSetVideoSource(clock);
  ASSERT_TRUE(waitFor([] { return OrrinGetValid(); }, 10s));

  server.end();
  auto shutdown = std::async(std::launch::async, [] { return OrrinShutdown(); });
  ASSERT_EQ(shutdown.wait_for(30s), std::future_status::ready) << "shutdown hung";
  EXPECT_TRUE(shutdown.get());
  EXPECT_EQ(OrrinIsInitialized(), 0);
}

// The priority files live beside the program: the tests run the engine in
// a hard link of this program (or a copy) in `dir`, a fresh folder.
std::string programIn(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);  // a repeated run starts without the files too
  std::filesystem::create_directories(dir);
  const std::string self = koFile::getModuleFilename().c_str();
  const std::string program = dir + "/orrin_test";
  std::filesystem::create_hard_link(self, program, ec);
  if (ec) std::filesystem::copy_file(self, program, ec);
  return ec ? std::string() : program;
}

std::string bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OrrinPriorityFiles, MissingFilesAreWrittenAfreshAtShutdown) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const std::string dir = scratchDirectory() + "/program";
  const std::string program = programIn(dir);
  ASSERT_FALSE(program.empty());

  ASSERT_EQ(runChild(program, "OrrinPriorityFiles.InProgramFolder"), 0);

  std::ifstream video(dir + "/videoEncoderPriorities.txt");
  ASSERT_TRUE(video.good());
  std::stringstream text;
  text << video.rdbuf();
  EXPECT_NE(text.str().find("Varzel MPEG-4 v2 Video Encoder,General\r\n"), std::string::npos) << text.str();
  EXPECT_TRUE(std::filesystem::exists(dir + "/audioEncoderPriorities.txt"));
}

TEST(OrrinPriorityFiles, InProgramFolder) {
  if (!isChild()) GTEST_SKIP() << "run by MissingFilesAreWrittenAfreshAtShutdown";
  ASSERT_TRUE(registerModules());
  const std::string dir = koFile::getModulePath().c_str();
  ASSERT_FALSE(std::filesystem::exists(dir + "/videoEncoderPriorities.txt"));
  TestEngine engine;
  ASSERT_TRUE(engine.start());
  EXPECT_EQ(engine->getVideoEncoderFriendlyName(1), "Varzel MPEG-4 v2 Video Encoder");
  EXPECT_EQ(engine->getVideoEncoderPriority(1), 1);  // General: not in any file
  EXPECT_EQ(engine->getVideoEncoderPriority(0), 0);  // the empty entry
  EXPECT_EQ(engine->getVideoEncoderPriority(99), 0);
}

// Lines the engine's reader cannot use outlive a run where they stood: a
// note and a misspelled word, 3 KB of binary bytes without NUL; the encoder
// asked for is added, and the start says which lines it did not read.
TEST(OrrinPriorityFiles, LinesNotReadOutliveARun) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const std::string dir = scratchDirectory() + "/program-kept";
  const std::string program = programIn(dir);
  ASSERT_FALSE(program.empty());
  const std::string video = "// my note\r\nVarzel H.264 Video Encoder,Recomended\r\n";
  std::string audio;
  for (unsigned i = 0; audio.size() < 3 * 1024; ++i) audio += static_cast<char>(i % 255 + 1);
  std::ofstream(dir + "/videoEncoderPriorities.txt", std::ios::binary) << video;
  std::ofstream(dir + "/audioEncoderPriorities.txt", std::ios::binary) << audio;

  std::string errors;
  EXPECT_EQ(runChild(program, "OrrinPriorityFiles.InProgramFolderWithFiles", &errors), 0) << errors;
  EXPECT_EQ(bytesOf(dir + "/videoEncoderPriorities.txt"), video + "Varzel MPEG-4 v2 Video Encoder,General\r\n");
  EXPECT_EQ(bytesOf(dir + "/audioEncoderPriorities.txt"), audio);
}

TEST(OrrinPriorityFiles, InProgramFolderWithFiles) {
  if (!isChild()) GTEST_SKIP() << "run by LinesNotReadOutliveARun";
  ASSERT_TRUE(registerModules());
  LogCapture log;
  TestEngine engine;
  ASSERT_TRUE(engine.start());
  const auto said = log.lines();
  const auto saidOnce = [&](const std::string& words) {
    return std::count_if(said.begin(), said.end(), [&](const std::string& l) { return l.find(words) != l.npos; }) == 1;
  };
  EXPECT_TRUE(saidOnce("videoEncoderPriorities.txt: 1 line not read (line 2)")) << testing::PrintToString(said);
  EXPECT_TRUE(saidOnce("audioEncoderPriorities.txt: 26 lines not read (the first at line 1)"))
      << testing::PrintToString(said);
  EXPECT_EQ(engine->getVideoEncoderPriority(1), 1);
}

// Both files rewritten by hand while the engine runs (a new file renamed
// over the old, as an editor saves): new text outlives the shutdown's save,
// with the encoder asked about added; a file that is no 8-bit text keeps
// every byte, and the log says so.
TEST(OrrinPriorityFiles, EditsDuringARunOutliveIt) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const std::string dir = scratchDirectory() + "/program-edited";
  const std::string at = "Varzel H.264 Video Encoder,Recommended\r\n";
  const std::string edited = "// mine\nVarzel H.264 Video Encoder,Un-Recommended\n";
  std::vector<std::pair<std::string, NotTextFile>> cases{
      {"new text", {"new text", edited, nullptr}}};
  for (const NotTextFile& c : notTextFiles(edited)) cases.emplace_back(c.name, c);
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    const std::string program = programIn(dir);
    ASSERT_FALSE(program.empty());
    for (const char* file : {"/videoEncoderPriorities.txt", "/audioEncoderPriorities.txt"}) {
      std::ofstream(dir + file, std::ios::binary) << at;
      std::ofstream(dir + file + ".edit", std::ios::binary) << c.bytes;
    }
    std::string errors;
    EXPECT_EQ(runChild(program, "OrrinPriorityFiles.InProgramFolderEditedDuringTheRun", &errors), 0) << errors;
    const std::string video = bytesOf(dir + "/videoEncoderPriorities.txt");
    const std::string audio = bytesOf(dir + "/audioEncoderPriorities.txt");
    if (!c.why) {
      EXPECT_EQ(video, edited + "Varzel MPEG-4 v2 Video Encoder,General\n");
      EXPECT_EQ(audio, edited + "Varzel MP3 Audio Encoder,General\n");
      EXPECT_EQ(errors.find("cannot be read"), std::string::npos) << errors;
    } else {
      EXPECT_EQ(video, c.bytes);
      EXPECT_EQ(audio, c.bytes);
      for (const char* file : {"/videoEncoderPriorities.txt", "/audioEncoderPriorities.txt"}) {
        EXPECT_NE(errors.find(dir + file + " cannot be read (" + c.why + "); it is left as it is"), std::string::npos)
            << errors;
      }
    }
  }
}

TEST(OrrinPriorityFiles, InProgramFolderEditedDuringTheRun) {
  if (!isChild()) GTEST_SKIP() << "run by EditsDuringARunOutliveIt";
  ASSERT_TRUE(registerModules());
  const std::string dir = koFile::getModulePath().c_str();
  LogCapture log;
  TestEngine engine;
  ASSERT_TRUE(engine.start());
  const int audio = engine.audioEncoderNamed("Varzel MP3 Audio Encoder");
  ASSERT_GE(audio, 0);
  EXPECT_EQ(engine->getVideoEncoderPriority(1), 1);  // asked about: added as General
  EXPECT_EQ(engine->getAudioEncoderPriority(audio), 1);
  for (const char* file : {"/videoEncoderPriorities.txt", "/audioEncoderPriorities.txt"})
    std::filesystem::rename(dir + file + ".edit", dir + file);
  engine.stop();
  for (const std::string& line : log.lines()) std::cerr << line << "\n";
}

// Without any registered module the engine does not start: one message
// lists every missing filter, required or not, in its fixed order, and
// names what registers them.
TEST(OrrinMissingFilters, OneMessageListsThemAll) {
  SKIP_OUTSIDE_NETNS();
  std::string errors;
  ASSERT_EQ(runChild(koFile::getModuleFilename().c_str(), "OrrinMissingFilters.InEmptyRegistry", &errors), 0)
      << errors;
  const std::string expected =
      "Error: The following DirectShow Filter was not found.\n\n"
      "・Video Source (AnalogCapture, StillPicture etc..)\n"
      "・Audio Source (SoundDevice etc..)\n"
      "・Video Renderer\n"
      "・Audio Renderer\n"
      "・Multicast Sender\n"
      "・Multicast Receiver\n"
      "・Format Transform\n"
      "・Image Extract\n"
      "・Pointer Position\n"
      "・Draw Frame\n"
      "・DV-Splitter\n"
      "・Volume Indicator\n"
      "・Audio Mixer\n"
      "・Async Reader\n"
      "・Smart Tee\n"
      "・Infinite Pin Tee\n"
      "\nRun varzel-register to register the plug-ins.";
  EXPECT_NE(errors.find(expected), std::string::npos) << errors;
}

TEST(OrrinMissingFilters, InEmptyRegistry) {
  if (!isChild()) GTEST_SKIP() << "run by OneMessageListsThemAll";
  EXPECT_FALSE(OrrinInitialize(0));
  EXPECT_EQ(OrrinIsInitialized(), 1);  // the engine object stays until shutdown
  EXPECT_TRUE(OrrinShutdown());
  EXPECT_EQ(OrrinIsInitialized(), 0);
}

}  // namespace
