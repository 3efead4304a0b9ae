// A section written into a settings file: every key in one replacement of
// the file, the file's other sections and lines kept.
#include "settings_file_access.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// How many times a file was renamed into place in the folder since the
// watch began.
int replacements(int watch, const std::string& name) {
  alignas(inotify_event) char events[8192];
  int count = 0;
  for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && name == event->name) ++count;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return count;
}

TEST(SettingsFileAccess, ASectionIsWrittenInOneReplacementOfTheFile) {
  char folder[] = "/tmp/settings_accessXXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const fs::path file = fs::path(folder) / "sender.ini";
  std::ofstream(file) << "; mine\n[Receiver]\nKeep=1\n[Sender]\nKey0=old\nGone=still\n";

  engines::SettingsEntries entries;
  for (int i = 0; i < 37; ++i) entries.push_back({koString("Key") + koString(i), koString(i)});
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder, IN_MOVED_TO), 0);
  EXPECT_TRUE(engines::writeSettings(file.c_str(), "Sender", entries));
  EXPECT_EQ(replacements(watch, "sender.ini"), 1);

  std::string expected = "; mine\n[Receiver]\nKeep=1\n[Sender]\nKey0=0\nGone=still\n";
  for (int i = 1; i < 37; ++i) expected += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  EXPECT_EQ(readText(file), expected);

  // A value the file cannot hold fails the save, which still writes the
  // others, once.
  entries.push_back({"Broken", "two\nlines"});
  entries.front().value = "new";
  EXPECT_FALSE(engines::writeSettings(file.c_str(), "Sender", entries));
  EXPECT_EQ(replacements(watch, "sender.ini"), 1);
  EXPECT_NE(readText(file).find("[Sender]\nKey0=new\n"), std::string::npos);
  EXPECT_EQ(readText(file).find("Broken"), std::string::npos);
  ::close(watch);
  fs::remove_all(folder);
}

}  // namespace
