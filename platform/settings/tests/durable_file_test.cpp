#include "durable_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::settings::ReadResult;
using platform::settings::readSettingsFile;
using platform::settings::replaceFile;

namespace {

class DurableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vz-durable-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directory(dir / "dotfiles");
  }
  void TearDown() override { fs::remove_all(dir); }

  static void put(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string content(const fs::path& file) {
    std::ostringstream out;
    out << std::ifstream(file).rdbuf();
    return out.str();
  }
  static bool isLink(const fs::path& file) { return fs::is_symlink(fs::symlink_status(file)); }

  fs::path dir;
};

// What stands at the file's name and at its temporary name before a save,
// and where the saved text must land: the link stays a link, the file it
// names gets the text, and nothing is written through a temporary name.
TEST_F(DurableFile, SavesThroughLinksAndNeverThroughTheTemporaryName) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> arrange;
    const char* savedIn;  // relative to dir
    const char* link;     // the name that must stay a link, or null
  };
  const Case cases[] = {
      {"a plain file", [](const fs::path& d) { put(d / "s.ini", "old"); }, "s.ini", nullptr},
      {"no file yet", [](const fs::path&) {}, "s.ini", nullptr},
      {"a link to a file in another folder",
       [](const fs::path& d) {
         put(d / "dotfiles/s.ini", "old");
         fs::create_symlink(d / "dotfiles/s.ini", d / "s.ini");
       },
       "dotfiles/s.ini", "s.ini"},
      {"a relative link to a relative link",
       [](const fs::path& d) {
         put(d / "dotfiles/real.ini", "old");
         fs::create_symlink("real.ini", d / "dotfiles/s.ini");
         fs::create_symlink("dotfiles/s.ini", d / "s.ini");
       },
       "dotfiles/real.ini", "s.ini"},
      {"a link to a file not made yet",
       [](const fs::path& d) { fs::create_symlink("dotfiles/s.ini", d / "s.ini"); }, "dotfiles/s.ini", "s.ini"},
      {"a link at the temporary name",
       [](const fs::path& d) {
         put(d / "s.ini", "old");
         put(d / "victim", "untouched");
         fs::create_symlink(d / "victim", d / "s.ini.tmp");
       },
       "s.ini", nullptr},
      {"a dangling link at the temporary name",
       [](const fs::path& d) { fs::create_symlink(d / "created", d / "s.ini.tmp"); }, "s.ini", nullptr},
      {"a file a killed save left",
       [](const fs::path& d) {
         put(d / "s.ini", "old");
         put(d / "s.ini.tmp", "half a save");
       },
       "s.ini", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir / "dotfiles");
    c.arrange(dir);
    ASSERT_TRUE(replaceFile(dir / "s.ini", "new", 0600));
    EXPECT_EQ(content(dir / c.savedIn), "new");
    EXPECT_FALSE(isLink(dir / c.savedIn));
    if (c.link) {
      EXPECT_TRUE(isLink(dir / c.link));
    }
    for (const fs::path& temporary : {dir / "s.ini.tmp", fs::path(dir / c.savedIn) += ".tmp"})
      EXPECT_FALSE(fs::exists(fs::symlink_status(temporary))) << temporary;
    if (fs::exists(dir / "victim")) {
      EXPECT_EQ(content(dir / "victim"), "untouched");
    }
    EXPECT_FALSE(fs::exists(dir / "created"));
  }
}

// Under a file size limit (as prlimit --fsize sets it) a save the limit
// cannot take fails with EFBIG, as on a full disk: the process lives on
// (no SIGXFSZ), the old file stays whole and no temporary file is left. A
// save of exactly the limit is made.
TEST_F(DurableFile, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProcess) {
  constexpr rlim_t kLimit = 64;
  const struct {
    const char* what;
    size_t size;
    bool saved;
  } cases[] = {{"below the limit", 10, true}, {"at the limit", kLimit, true}, {"past the limit", 4096, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(dir / "s.ini", "old");
    const std::string text(c.size, 'n');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{kLimit, kLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
      const bool saved = replaceFile(dir / "s.ini", text, 0600);
      ::_exit(saved == c.saved && (saved || errno == EFBIG) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(content(dir / "s.ini"), c.saved ? text : "old");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "s.ini.tmp")));
  }
}

TEST_F(DurableFile, KeepsThePermissionsOfTheFileALinkNames) {
  put(dir / "dotfiles/s.ini", "old");
  fs::permissions(dir / "dotfiles/s.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(dir / "dotfiles/s.ini", dir / "s.ini");
  ASSERT_TRUE(replaceFile(dir / "s.ini", "new", 0666));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "dotfiles/s.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A refused read says why in errno, for the caller's log line.
TEST_F(DurableFile, ARefusedReadSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> arrange;
    int error;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, EISDIR},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, EINVAL},
      {"a file over the limit",
       [](const fs::path& f) {
         put(f, "[K]\n");
         fs::resize_file(f, platform::settings::kSettingsFileLimit + 1);
       },
       EFBIG},
      {"a loop of links",
       [](const fs::path& f) {
         fs::create_symlink("b.ini", f);
         fs::create_symlink("s.ini", f.parent_path() / "b.ini");
       },
       ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    c.arrange(dir / "s.ini");
    std::string content = "left over";
    errno = 0;
    EXPECT_EQ(readSettingsFile(dir / "s.ini", content), ReadResult::Refused);
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(content, "");
  }
}

// Writers in several processes take turns under the file's lock, whose file
// goes as each lets go: none loses another's change (a writer that got the
// lock of a file removed meanwhile takes the one at the name anew), and
// nothing stays beside the file, also where the lock was taken by a link.
TEST_F(DurableFile, WritersTakeTurnsAndLeaveNoLockFile) {
  constexpr int kWriters = 4, kTurns = 150;
  const fs::path file = dir / "count";
  put(file, "0");
  fs::create_symlink("count", dir / "link");
  pid_t children[kWriters];
  for (int writer = 0; writer < kWriters; ++writer) {
    children[writer] = ::fork();
    ASSERT_GE(children[writer], 0);
    if (children[writer] == 0) {
      for (int turn = 0; turn < kTurns; ++turn) {
        const platform::settings::FileLock lock(writer % 2 ? dir / "link" : file, 0600);
        std::string text;
        if (!lock.held() || readSettingsFile(lock.file(), text) != ReadResult::Ok) ::_exit(1);
        std::ofstream(lock.file(), std::ios::trunc) << std::stoi(text) + 1;
      }
      ::_exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(content(file), std::to_string(kWriters * kTurns));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"count", "dotfiles", "link"}));
}

TEST_F(DurableFile, ALoopOfLinksIsRefused) {
  fs::create_symlink("b.ini", dir / "s.ini");
  fs::create_symlink("s.ini", dir / "b.ini");
  EXPECT_FALSE(replaceFile(dir / "s.ini", "new", 0600));
  EXPECT_TRUE(isLink(dir / "s.ini"));
  EXPECT_TRUE(isLink(dir / "b.ini"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "s.ini.tmp")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "b.ini.tmp")));
}

}  // namespace
