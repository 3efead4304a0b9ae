// Settings files: which paths may be read from and written to (regular files
// only, checked without waiting on a FIFO, with or without a reader at its
// other end, or a device), and a section written into one: every key in one
// replacement of the file, the file's other sections and lines kept.
#include "settings_file_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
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

// Which paths a save or a load may take, checked without making anything:
// a save's check leaves the folder as it was (it made an empty file under a
// new name), and says why it refuses.
TEST(SettingsFileAccess, OnlyRegularFilesAreReadOrWritten) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vz_access_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "settings.ini").string(), missing = (folder / "new.ini").string(),
                    fifo = (folder / "settings.fifo").string(), waitingFifo = (folder / "read.fifo").string(),
                    wide = (folder / "wide.ini").string(), dangling = (folder / "dangling.ini").string(),
                    notAFolder = (folder / "settings.ini" / "x.ini").string();
  std::ofstream(file) << "[Sender]\n";
  std::ofstream(wide, std::ios::binary) << std::string("\xFF\xFE[\0S\0]\0", 8);
  std::filesystem::create_symlink("elsewhere.ini", dangling);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(waitingFifo.c_str(), 0600), 0);
  const int reader = open(waitingFifo.c_str(), O_RDONLY | O_NONBLOCK);  // a reader at the other end
  ASSERT_GE(reader, 0);
  std::set<std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) before.insert(entry.path().filename());

  const struct {
    const char* name;
    std::string path;
    bool readable, writable;
    int why;  // errno of a save's refusal
  } cases[] = {
      {"regular file", file, true, true, 0},
      {"missing file", missing, false, true, 0},
      {"link naming nothing yet", dangling, false, true, 0},
      {"UTF-16 file", wide, true, false, EILSEQ},
      {"missing folder", (folder / "none" / "x.ini").string(), false, false, ENOENT},
      {"a file where the folder belongs", notAFolder, false, false, ENOTDIR},
      {"FIFO", fifo, false, false, ENXIO},
      {"FIFO with a reader", waitingFifo, false, false, EINVAL},
      {"folder", folder.string(), false, false, EISDIR},
      {"device", "/dev/null", false, false, EINVAL},
      {"empty path", "", false, false, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engines::isReadableFile(c.path.c_str()), c.readable);
    errno = 0;
    const bool writable = engines::isWritableFile(c.path.c_str());
    const int why = errno;
    EXPECT_EQ(writable, c.writable);
    if (!c.writable) {
      EXPECT_EQ(why, c.why) << std::strerror(why);
    }
  }
  std::set<std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) after.insert(entry.path().filename());
  EXPECT_EQ(after, before);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  close(reader);
  std::filesystem::remove_all(folder);
}

}  // namespace
