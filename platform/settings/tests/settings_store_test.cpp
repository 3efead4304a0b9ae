#include "settings_store.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "durable_file.h"
#include "log.h"
#include "log_capture.h"

namespace fs = std::filesystem;
using platform::settings::Hive;
using platform::settings::Store;

namespace {

// A value name from a prefix and numbers ("p3_17"). Formatted rather than
// concatenated: GCC 12 at -O3 warns falsely on `"p" + std::to_string(n)`.
std::string name(const char* prefix, int a, int b = -1) {
  char text[32];
  if (b < 0)
    std::snprintf(text, sizeof text, "%s%d", prefix, a);
  else
    std::snprintf(text, sizeof text, "%s%d_%d", prefix, a, b);
  return text;
}

// Runs `body` in a child process that, even when the test runs as root, reads
// and writes only what a file's permissions allow, and that is ended when it
// waits longer than 10 s (on a FIFO with no writer, say). What went wrong, as
// the body or the child's end tells it; empty when all went well.
std::string inChildAsAUser(const std::function<std::string()>& body) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    ::close(out[0]);
    ::alarm(10);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    std::string failure;
    if (::syscall(SYS_capget, &header, caps) != 0) failure = "capget failed";
    caps[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    if (failure.empty() && ::syscall(SYS_capset, &header, caps) != 0) failure = "capset failed";
    if (failure.empty()) failure = body();
    const bool sent = ::write(out[1], failure.data(), failure.size()) == static_cast<ssize_t>(failure.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(out[1]);
  std::string failure;
  char buffer[256];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, static_cast<size_t>(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) failure += WTERMSIG(status) == SIGALRM ? "waited 10 s" : "ended by a signal";
  return failure;
}

// ASCII text as UTF-16 or UTF-32, with its byte-order mark.
std::string utf16(std::string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

std::string utf32(std::string_view text, bool bigEndian) {
  std::string out = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
  for (char c : text) out += bigEndian ? std::string{'\0', '\0', '\0', c} : std::string{c, '\0', '\0', '\0'};
  return out;
}

// The same bytes every run, of every value.
std::string binaryBytes(size_t size) {
  std::mt19937 random(69);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

// Empty when exactly one of the lines the log took holds `phrase` (and `also`).
std::string saidOnce(LogCapture& log, std::string_view phrase, std::string_view also = {}) {
  const auto lines = log.lines();
  const auto said = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(phrase) != std::string::npos && line.find(also) != std::string::npos;
  });
  return said == 1 ? std::string() : "said " + std::to_string(said) + " times";
}

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vz-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// What the store writes reads back whole, however its names and texts are
// made: no line of its own is one it cannot read.
TEST_F(SettingsStore, TypedValuesRoundTripAcrossStores) {
  struct Row {
    const char* what;
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"plain", "Address", "234.5.6.7"},
      {"empty", "Empty", ""},
      {"quotes, percent, brackets", "Odd\"Name]%", "say \"hi\" 100% [x]"},
      {"line breaks and tabs", "Multi\nLine", "a\nb\r\n\tc"},
      {"backslash in name and value", "back\\slash", "C:\\dir\\file"},
      {"UTF-8", "Caption", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"quotes at both ends", "\"Quoted\"", "\"say\" \"hi\""},
      {"a backslash last", "Folder\\", "C:\\dir\\"},
  };
  LogCapture log;
  Store writer(dir);
  for (const auto& r : rows) ASSERT_TRUE(writer.writeString(Hive::CurrentUser, "Software\\A\\B", r.name, r.text)) << r.what;
  ASSERT_TRUE(writer.writeDword(Hive::CurrentUser, "Software\\A\\B", "Port", 4294967295u));
  const char* oddKey = "Software\\[Odd] \"Key\" 100%";
  ASSERT_TRUE(writer.writeDword(Hive::CurrentUser, oddKey, "v", 1));

  Store reader(dir);  // a fresh store reads only what the file holds
  EXPECT_EQ(reader.readDword(Hive::CurrentUser, oddKey, "v"), 1u);
  for (const auto& r : rows) EXPECT_EQ(reader.readString(Hive::CurrentUser, "Software\\A\\B", r.name), r.text) << r.what;
  EXPECT_EQ(reader.readDword(Hive::CurrentUser, "software\\a\\b", "PORT"), 4294967295u);
  EXPECT_EQ(saidOnce(log, "it cannot read"), "said 0 times");
}

// Values of the hive's root, written through the store or found at the top
// of a file, survive the writes that follow.
TEST_F(SettingsStore, RootValuesAreKept) {
  {
    std::ofstream(dir / "HKEY_CURRENT_USER.reg") << "\"Top\"=dword:7\n[K]\n\"v\"=dword:1\n";
  }
  Store writer(dir);
  ASSERT_TRUE(writer.writeString(Hive::CurrentUser, "", "Name", "root"));
  ASSERT_TRUE(writer.writeDword(Hive::CurrentUser, "K", "w", 2));
  Store reader(dir);
  EXPECT_EQ(reader.readString(Hive::CurrentUser, "", "Name"), "root");
  EXPECT_EQ(reader.readDword(Hive::CurrentUser, "", "Top"), 7u);
  EXPECT_EQ(reader.readDword(Hive::CurrentUser, "K", "v"), 1u);
}

TEST_F(SettingsStore, TypeMismatchAndMissingReadAsNothing) {
  Store s(dir);
  ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "K", "Number", 7));
  ASSERT_TRUE(s.writeString(Hive::CurrentUser, "K", "Text", "7"));
  EXPECT_FALSE(s.readString(Hive::CurrentUser, "K", "Number"));
  EXPECT_FALSE(s.readDword(Hive::CurrentUser, "K", "Text"));
  EXPECT_FALSE(s.readDword(Hive::CurrentUser, "K", "Missing"));
  EXPECT_FALSE(s.readDword(Hive::CurrentUser, "Nowhere", "Number"));
  EXPECT_FALSE(s.readDword(Hive::ClassesRoot, "K", "Number")) << "hives are separate";
}

TEST_F(SettingsStore, CaseInsensitiveNamesKeepTheirFirstSpelling) {
  Store s(dir);
  ASSERT_TRUE(s.createKey(Hive::CurrentUser, "Software\\Kestova\\Sender"));
  ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "SOFTWARE\\kestova\\sender", "Value", 1));
  ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "software\\KESTOVA\\SENDER", "VALUE", 2));
  EXPECT_EQ(s.subKeys(Hive::CurrentUser, "software\\kestova"), std::vector<std::string>{"Sender"});
  EXPECT_EQ(s.valueNames(Hive::CurrentUser, "Software\\Kestova\\Sender"), std::vector<std::string>{"VALUE"});
  EXPECT_EQ(s.readDword(Hive::CurrentUser, "Software\\Kestova\\Sender", "value"), 2u);
}

TEST_F(SettingsStore, DeletionRemovesValuesAndWholeSubtrees) {
  Store s(dir);
  ASSERT_TRUE(s.writeString(Hive::CurrentUser, "A\\B\\C", "x", "1"));
  ASSERT_TRUE(s.writeString(Hive::CurrentUser, "A\\B", "y", "2"));
  ASSERT_TRUE(s.writeString(Hive::CurrentUser, "A", "z", "3"));

  EXPECT_TRUE(s.deleteValue(Hive::CurrentUser, "A", "Z"));
  EXPECT_FALSE(s.deleteValue(Hive::CurrentUser, "A", "z")) << "already gone";
  EXPECT_TRUE(s.deleteKey(Hive::CurrentUser, "a\\b"));
  EXPECT_FALSE(s.keyExists(Hive::CurrentUser, "A\\B\\C"));
  EXPECT_TRUE(s.keyExists(Hive::CurrentUser, "A"));
  EXPECT_FALSE(s.deleteKey(Hive::CurrentUser, "A\\B")) << "already gone";
}

TEST_F(SettingsStore, DamagedLinesAreSkipped) {
  fs::create_directories(dir);
  {
    std::FILE* f = std::fopen((dir / "HKEY_CURRENT_USER.reg").c_str(), "w");
    std::fputs("[K]\n\"Good\"=dword:5\n\"Bad\"=dword:99999999999\n\"Half\"=sz:\"open\n"
               "garbage line\n\"NoType\"=x\n[Broken\n\"After\"=dword:6\n", f);
    std::fclose(f);
  }
  Store s(dir);
  EXPECT_EQ(s.readDword(Hive::CurrentUser, "K", "Good"), 5u);
  EXPECT_FALSE(s.readDword(Hive::CurrentUser, "K", "Bad"));
  EXPECT_FALSE(s.readString(Hive::CurrentUser, "K", "Half"));
  EXPECT_FALSE(s.readDword(Hive::CurrentUser, "K", "After")) << "it stands under a damaged key line";
}

// A hive file is outside input: one absurdly deep key (a 100 KB line) is
// refused, the keys around it are kept, and printing the hive back stays safe.
TEST_F(SettingsStore, OverlyDeepKeyLineIsRefused) {
  fs::create_directories(dir);
  std::string deep = "[";
  for (int i = 0; i < 50000; ++i) deep += i == 0 ? "a" : "\\a";
  deep += "]\n";
  {
    std::FILE* f = std::fopen((dir / "HKEY_CURRENT_USER.reg").c_str(), "w");
    std::fputs(("[Before]\n\"V\"=dword:1\n" + deep + "[After]\n\"V\"=dword:2\n").c_str(), f);
    std::fclose(f);
  }
  Store s(dir);
  EXPECT_EQ(s.readDword(Hive::CurrentUser, "Before", "V"), 1u);
  EXPECT_EQ(s.readDword(Hive::CurrentUser, "After", "V"), 2u);
  EXPECT_FALSE(s.keyExists(Hive::CurrentUser, "a"));
  ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "After", "W", 3));  // reads, prints, writes the hive
  EXPECT_EQ(Store(dir).readDword(Hive::CurrentUser, "Before", "V"), 1u);
}

TEST_F(SettingsStore, KeysNestAtMostTheLimitDeep) {
  Store s(dir);
  auto path = [](int depth) {
    std::string p = "k";
    for (int i = 1; i < depth; ++i) p += "\\k";
    return p;
  };
  const int limit = Store::kMaxKeyDepth;
  ASSERT_TRUE(s.writeDword(Hive::CurrentUser, path(limit), "V", 7));
  EXPECT_EQ(Store(dir).readDword(Hive::CurrentUser, path(limit), "V"), 7u) << "the deepest key reads back";
  EXPECT_FALSE(s.createKey(Hive::CurrentUser, path(limit + 1)));
  EXPECT_FALSE(s.writeString(Hive::CurrentUser, path(limit + 1), "V", "x"));
  EXPECT_FALSE(s.keyExists(Hive::CurrentUser, path(limit + 1)));
}

TEST_F(SettingsStore, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kProcesses = 4, kWrites = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Store s(dir);
      bool ok = true;
      for (int i = 0; i < kWrites; ++i)
        ok &= s.writeDword(Hive::CurrentUser, "Shared", name("p", p, i), unsigned(i));
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Store(dir).valueNames(Hive::CurrentUser, "Shared").size(), size_t(kProcesses * kWrites));
}

TEST_F(SettingsStore, InstanceFollowsTheEnvironment) {
  ::setenv("VARZEL_REGISTRY", dir.c_str(), 1);
  EXPECT_EQ(Store::instance().root(), dir);
  ASSERT_TRUE(Store::instance().writeDword(Hive::CurrentUser, "Env", "v", 3));
  EXPECT_EQ(Store(dir).readDword(Hive::CurrentUser, "Env", "v"), 3u);
  ::unsetenv("VARZEL_REGISTRY");
  ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
  EXPECT_EQ(Store::rootFromEnvironment(), fs::path("/xdg/Kestova/registry"));
}

}  // namespace

namespace {

TEST_F(SettingsStore, BatchWritesOnceAndItsReadsSeeItsWrites) {
  Store s(dir);
  ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "K", "before", 1));
  const auto file = dir / "HKEY_CURRENT_USER.reg";
  const auto stamp = fs::last_write_time(file);
  {
    Store::Batch batch(s, Hive::CurrentUser);
    Store::Batch nested(s, Hive::CurrentUser);  // joins nothing, changes nothing
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "K\\Sub", name("v", i), unsigned(i)));
    EXPECT_EQ(s.readDword(Hive::CurrentUser, "K\\Sub", "v49"), 49u) << "reads inside the batch see it";
    EXPECT_TRUE(s.deleteValue(Hive::CurrentUser, "K", "before"));
    EXPECT_EQ(fs::last_write_time(file), stamp) << "nothing written before the batch ends";
  }
  Store fresh(dir);
  EXPECT_EQ(fresh.valueNames(Hive::CurrentUser, "K\\Sub").size(), 50u);
  EXPECT_FALSE(fresh.readDword(Hive::CurrentUser, "K", "before"));
}

// A hive file kept elsewhere through a link: a save replaces the file the
// link names, and the link stays.
TEST_F(SettingsStore, SavesThroughALinkToAHiveFile) {
  fs::create_directory(dir / "dotfiles");
  std::ofstream(dir / "dotfiles" / "user.reg").put('\n');
  fs::create_symlink("dotfiles/user.reg", dir / "HKEY_CURRENT_USER.reg");
  ASSERT_TRUE(Store(dir).writeDword(Hive::CurrentUser, "K", "v", 7));
  EXPECT_TRUE(fs::is_symlink(dir / "HKEY_CURRENT_USER.reg"));
  EXPECT_EQ(Store(dir).readDword(Hive::CurrentUser, "K", "v"), 7u);
  std::ifstream saved(dir / "dotfiles" / "user.reg");
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"v\"=dword:"), std::string::npos) << text;
}

// Every registry read opens its key by creating it: one that exists must
// not cost a rewrite of the hive's file (a synced write each time).
TEST_F(SettingsStore, CreatingAnExistingKeyWritesNothing) {
  Store s(dir);
  ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "K\\Sub", "v", 1));
  const auto file = dir / "HKEY_CURRENT_USER.reg";
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  EXPECT_TRUE(s.createKey(Hive::CurrentUser, "K"));
  EXPECT_TRUE(s.createKey(Hive::CurrentUser, "k\\SUB"));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was written again";
  EXPECT_TRUE(s.createKey(Hive::CurrentUser, "K\\New"));
  EXPECT_TRUE(Store(dir).keyExists(Hive::CurrentUser, "K\\New"));
}

TEST_F(SettingsStore, ReadsFollowWritesOfOtherProcesses) {
  Store s(dir);
  ASSERT_TRUE(s.writeString(Hive::CurrentUser, "K", "v", "one"));
  ASSERT_EQ(s.readString(Hive::CurrentUser, "K", "v"), "one");  // now cached
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) ::_exit(Store(dir).writeString(Hive::CurrentUser, "K", "v", "two") ? 0 : 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(s.readString(Hive::CurrentUser, "K", "v"), "two");
}

// A hive file the store cannot take as its own is outside input too: read at
// once as holding nothing, never waited on, and left as it was, however
// many writes, alone or in a batch, are refused meanwhile; the log says so
// once, with the cause.
TEST_F(SettingsStore, LeavesAHiveFileItCannotReadAsItWas) {
  const std::string content = "[K]\n\"v\"=dword:5\n";
  const std::string values = "[Software\\Sender]\n\"Port\"=dword:8100\n\"Address\"=sz:\"234.5.6.7\"\n\"Rate\"=dword:9\n";
  const auto write = [](const fs::path& hive, const std::string& bytes) {
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << bytes;
  };
  const struct {
    const char* what;
    const char* cause;  // as the log gives it
    std::function<void(const fs::path& hive)> arrange;
  } cases[] = {
      {"a FIFO", "Invalid argument", [](const fs::path& hive) { ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0); }},
      {"a file the user may not read", "Permission denied",
       [&](const fs::path& hive) {
         std::ofstream(hive) << content;
         fs::permissions(hive, fs::perms::none);
       }},
      {"a folder", "Is a directory", [](const fs::path& hive) { fs::create_directory(hive); }},
      {"a file larger than any settings", "File too large",
       [&](const fs::path& hive) {
         std::ofstream(hive) << content;
         fs::resize_file(hive, 17u << 20);
       }},
      // As some editors save: three values the store would drop by a write.
      {"UTF-16 text, little-endian", "UTF-16 text", [&](const fs::path& hive) { write(hive, utf16(values, false)); }},
      {"UTF-16 text, big-endian", "UTF-16 text", [&](const fs::path& hive) { write(hive, utf16(values, true)); }},
      {"UTF-16 text after a UTF-8 mark", "UTF-16 text",
       [&](const fs::path& hive) { write(hive, "\xEF\xBB\xBF" + utf16(values, false)); }},
      {"UTF-32 text, little-endian", "UTF-32 text", [&](const fs::path& hive) { write(hive, utf32(values, false)); }},
      {"UTF-32 text, big-endian", "UTF-32 text", [&](const fs::path& hive) { write(hive, utf32(values, true)); }},
      {"values and NUL bytes", "no text: it holds NUL bytes",
       [&](const fs::path& hive) { write(hive, values + std::string(4, '\0')); }},
      {"8 KB of binary bytes", "no text: it holds NUL bytes",
       [&](const fs::path& hive) { write(hive, binaryBytes(8192)); }},
      {"text without a line of the store's", "no line of a settings store",
       [&](const fs::path& hive) { write(hive, "; exported\nPort=8100\nAddress=234.5.6.7\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path hive = dir / "HKEY_CURRENT_USER.reg";
    fs::remove_all(dir);
    fs::create_directory(dir);
    c.arrange(hive);
    struct stat before {};
    ASSERT_EQ(::lstat(hive.c_str(), &before), 0);
    const std::string failure = inChildAsAUser([&]() -> std::string {
      LogCapture log;
      Store s(dir);
      if (s.readDword(Hive::CurrentUser, "K", "v") || s.readDword(Hive::CurrentUser, "Software\\Sender", "Port"))
        return "a value was read";
      for (int i = 0; i < 10; ++i)
        if (s.writeDword(Hive::CurrentUser, "K", "w", 1)) return "a write answered true";
      Store::Batch batch(s, Hive::CurrentUser);
      if (s.writeDword(Hive::CurrentUser, "K", "w", 2)) return "a batch's write answered true";
      if (batch.commit()) return "a batch answered true";
      return saidOnce(log, std::string("cannot be read (") + c.cause);
    });
    EXPECT_EQ(failure, "");
    struct stat after {};
    ASSERT_EQ(::lstat(hive.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_FALSE(fs::exists(dir / "HKEY_CURRENT_USER.reg.tmp"));
  }
}

// A caller repeating writes to a hive the store cannot read (a peer's remote
// calls among them) is warned of it once, not once a write.
TEST_F(SettingsStore, WarnsOnceOfAHiveFileItCannotRead) {
  static int warnings;
  warnings = 0;
  ASSERT_EQ(::mkfifo((dir / "HKEY_CURRENT_USER.reg").c_str(), 0600), 0);
  const auto previous = platform::log::setSink(
      [](std::string_view line) { warnings += line.find("cannot be read") != std::string_view::npos; });
  Store s(dir);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(s.writeDword(Hive::CurrentUser, "K", "v", static_cast<uint32_t>(i)));
  platform::log::setSink(previous);
  EXPECT_EQ(warnings, 1);
}

// A hive file that holds no value is a new hive while it holds nothing but
// blanks, comments and byte-order marks; a text of other lines only is no
// hive file of the store's and is left as it is. Lines it skips beside its
// values leave those values to the writes.
TEST_F(SettingsStore, AHiveFileWithoutValuesIsNewOnlyWhenItHoldsNothingElse) {
  const struct {
    const char* what;
    std::string content;
    bool taken;
  } cases[] = {
      {"no bytes", "", true},
      {"blank lines", "\n  \n\t\r\n", true},
      {"comments", "; my store\n  ; indented\r\n;\n", true},
      {"byte-order marks and blanks", "\xEF\xBB\xBF\xEF\xBB\xBF\n\xEF\xBB\xBF \n", true},
      {"a key without values", "[K]\n", true},
      {"other lines beside a value", "Port=8100\n[K]\n\"v\"=dword:5\ngarbage\n", true},
      {"other lines only", "; exported\nPort=8100\n", false},
      {"a damaged value only", "\"v\"=dword:99999999999\n", false},
      {"a key line cut short", "[K\n\n", false},
  };
  const fs::path hive = dir / "HKEY_CURRENT_USER.reg";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << c.content;
    EXPECT_EQ(Store(dir).writeDword(Hive::CurrentUser, "K", "w", 7), c.taken);
    Store reader(dir);
    if (c.taken) {
      EXPECT_EQ(reader.readDword(Hive::CurrentUser, "K", "w"), 7u);
      if (c.content.find("\"v\"=dword:5") != std::string::npos) {
        EXPECT_EQ(reader.readDword(Hive::CurrentUser, "K", "v"), 5u);
      }
    } else {
      std::ifstream in(hive, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
      EXPECT_FALSE(reader.keyExists(Hive::CurrentUser, "K"));
    }
  }
}

// Every value of the hive as "path/name=d:N" or "path/name=s:text".
std::set<std::string> everyValue(const Store& s, const std::string& path = "") {
  std::set<std::string> out;
  for (const std::string& name : s.valueNames(Hive::CurrentUser, path)) {
    const auto d = s.readDword(Hive::CurrentUser, path, name);
    const auto text = s.readString(Hive::CurrentUser, path, name);
    out.insert(path + '/' + name + (d ? "=d:" + std::to_string(*d) : "=s:" + text.value_or("?")));
  }
  for (const std::string& sub : s.subKeys(Hive::CurrentUser, path))
    out.merge(everyValue(s, path.empty() ? sub : path + '\\' + sub));
  return out;
}

std::string bytesOf(const fs::path& file) {
  std::ostringstream out;
  out << std::ifstream(file, std::ios::binary).rdbuf();
  return out.str();
}

// Lines the store cannot read beside its own, in each line end: what it reads
// stands in the file under the key read; what it cannot read, a damaged key
// line with the lines under it among them, is read into no key and is in the
// file as it stood after a write (of a value of the same name too), where it
// is still not read; a second write changes no byte, and the log says once
// that the file holds lines the store cannot read.
TEST_F(SettingsStore, KeepsTheLinesItCannotReadWhereTheyStood) {
  const std::string head = "; Varzel settings store\n\n[App\\Receiver]\n\"Port\"=dword:8200\n\"Rate\"=dword:1\n";
  std::string deep = "[k";
  for (int i = 0; i < Store::kMaxKeyDepth; ++i) deep += "\\k";
  struct Case {
    const char* what;
    std::string lines;  // after `head`, LF line ends
    bool unread = true;  // lines the store cannot read, to be said
    std::vector<std::string> keys = {"Receiver"};  // under "App"
  };
  const Case cases[] = {
      {"a key line without its ]", "[App\\Sender\n\"Port\"=dword:8100\n"},
      {"a blank after the key line", "[App\\Sender] \n\"Port\"=dword:8100\n\"Name\"=sz:\"s\"\n"},
      {"a stray character after the key line", "[App\\Sender]x\n\"Port\"=dword:8100\n"},
      {"a byte-order mark before the key line", "\xEF\xBB\xBF[App\\Sender]\n\"Port\"=dword:8100\n"},
      {"an indented key line", "  [App\\Sender]\n; the sender's\n\"Port\"=dword:8100\n"},
      {"a key line too deep", deep + "]\n\"Port\"=dword:8100\n"},
      {"a user's note", "; Port=8100 on the old switch\n", false},
      {"an indented value", "  \"Port\"=dword:8100\n"},
      {"blanks around =", "\"Port\" = dword:8100\n"},
      {"a hexadecimal number", "\"Port\"=dword:0x1FA4\n"},
      {"a cut last line", "\"Name\"=sz:\"recei"},
      // No value is read from part of a line: a text cut at a stray quote,
      // anything after a value, a blank too.
      {"a stray quote in a text", "\"Name\"=sz:\"say \"hi\" to them\"\n"},
      {"a note after a text", "\"Name\"=sz:\"x\" ; my note\n"},
      {"a character after a text", "\"Name\"=sz:\"y\"junk\n"},
      {"a blank after a text", "\"Name\"=sz:\"y\" \n"},
      {"a blank after a number", "\"Port\"=dword:8100 \n"},
      {"a key line last, without its line end", "[App\\Sender]", false, {"Receiver", "Sender"}},
  };
  const struct {
    const char* what;
    const char* end;
  } ends[] = {{"LF", "\n"}, {"CRLF", "\r\n"}, {"lone CR", "\r"}};
  const std::set<std::string> read = {"App\\Receiver/Port=d:8200", "App\\Receiver/Rate=d:1"};
  const std::set<std::string> written = {"App\\Receiver/Port=d:8300", "App\\Receiver/Rate=d:1"};
  int folder = 0;
  for (const Case& c : cases) {
    for (const auto& e : ends) {
      SCOPED_TRACE(std::string(c.what) + ", " + e.what);
      const fs::path root = dir / name("store", ++folder);  // the log speaks once per file
      fs::create_directory(root);
      std::string bytes;
      for (char ch : head + c.lines) ch == '\n' ? bytes += e.end : bytes += ch;
      std::ofstream(root / "HKEY_CURRENT_USER.reg", std::ios::binary) << bytes;
      LogCapture log;
      Store s(root);
      EXPECT_EQ(everyValue(s), read);
      EXPECT_EQ(s.subKeys(Hive::CurrentUser, ""), std::vector<std::string>{"App"});
      EXPECT_EQ(s.subKeys(Hive::CurrentUser, "App"), c.keys);
      ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "App\\Receiver", "Port", 8300));
      const std::string saved = bytesOf(root / "HKEY_CURRENT_USER.reg");
      EXPECT_NE(saved.find(c.lines.ends_with('\n') ? c.lines : c.lines + '\n'), std::string::npos) << saved;
      EXPECT_EQ(everyValue(Store(root)), written);
      EXPECT_EQ(Store(root).subKeys(Hive::CurrentUser, "App"), c.keys);
      ASSERT_TRUE(s.writeDword(Hive::CurrentUser, "App\\Receiver", "Port", 8300));
      EXPECT_EQ(bytesOf(root / "HKEY_CURRENT_USER.reg"), saved);
      EXPECT_EQ(saidOnce(log, "it cannot read", "line 6 "), c.unread ? "" : "said 0 times");
    }
  }
}

// Deleting a key deletes the lines kept under it, not the lines of no key
// that followed it.
TEST_F(SettingsStore, DeletingAKeyKeepsTheLinesOfNoKeyAfterIt) {
  const std::string strays = "[App\\Sender\n\"Port\"=dword:8100\n";
  std::ofstream(dir / "HKEY_CURRENT_USER.reg")
      << "[App\\Receiver]\n\"Port\"=dword:8200\n; the receiver's\n" + strays + "[Other]\n\"v\"=dword:1\n";
  ASSERT_TRUE(Store(dir).deleteKey(Hive::CurrentUser, "App"));
  const std::string saved = bytesOf(dir / "HKEY_CURRENT_USER.reg");
  EXPECT_NE(saved.find(strays), std::string::npos) << saved;
  EXPECT_EQ(saved.find("the receiver's"), std::string::npos) << saved;
  EXPECT_EQ(everyValue(Store(dir)), std::set<std::string>{"Other/v=d:1"});
}

// A write the hive's file does not take, whatever the cause, answers false,
// leaves the file as it was and is said once in the log, not once a write.
TEST_F(SettingsStore, SaysOnceThatAHiveFileCannotBeWritten) {
  const std::string content = "[K]\n\"v\"=dword:5\n";
  const fs::path store = dir / "store", hive = store / "HKEY_CURRENT_USER.reg";
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> inChild;  // before the writes
  } cases[] = {
      // Files of the process may not grow: a write stops as on a full disk.
      {"a full disk", [&] { std::ofstream(hive) << content; },
       [] {
         ::signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{8, 8};
         ::setrlimit(RLIMIT_FSIZE, &limit);
       }},
      {"a folder the user may not write",
       [&] {
         std::ofstream(hive) << content;
         fs::permissions(store, fs::perms::owner_read | fs::perms::owner_exec);
       },
       [] {}},
      {"a link to nowhere", [&] { fs::create_symlink("missing/folder/user.reg", hive); }, [] {}},
      {"a loop of links",
       [&] {
         fs::create_symlink("loop.reg", hive);
         fs::create_symlink("HKEY_CURRENT_USER.reg", store / "loop.reg");
       },
       [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directory(store);
    c.arrange();
    struct stat before {};
    ASSERT_EQ(::lstat(hive.c_str(), &before), 0);
    const std::string failure = inChildAsAUser([&]() -> std::string {
      LogCapture log;
      c.inChild();
      Store s(store);
      for (int i = 0; i < 10; ++i)
        if (s.writeDword(Hive::CurrentUser, "K", "w", static_cast<uint32_t>(i))) return "a write answered true";
      {
        Store::Batch batch(s, Hive::CurrentUser);
        s.writeDword(Hive::CurrentUser, "K", "w", 11);
        if (batch.commit()) return "a batch answered true";
      }
      return saidOnce(log, "cannot be written");
    });
    EXPECT_EQ(failure, "");
    fs::permissions(store, fs::perms::owner_all);
    struct stat after {};
    ASSERT_EQ(::lstat(hive.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_FALSE(fs::exists(store / "HKEY_CURRENT_USER.reg.tmp"));
    fs::remove_all(store);
  }
}

// A write that would make the hive's file larger than any settings file (which
// no reader takes), here by the lines it keeps, answers false and leaves the
// file as it was.
TEST_F(SettingsStore, AWriteNeverMakesTheHiveFileTooLargeToRead) {
  const fs::path hive = dir / "HKEY_CURRENT_USER.reg";
  std::string text = "[K]\n\"v\"=dword:1\n";
  text += std::string(platform::settings::kSettingsFileLimit - text.size() - 8, 'x') + '\n';
  std::ofstream(hive, std::ios::binary) << text;
  LogCapture log;
  EXPECT_FALSE(Store(dir).writeDword(Hive::CurrentUser, "K", "w", 1));
  EXPECT_EQ(saidOnce(log, "cannot be written (File too large)"), "");
  EXPECT_TRUE(bytesOf(hive) == text) << "the file changed";
  EXPECT_EQ(Store(dir).valueNames(Hive::CurrentUser, "K"), std::vector<std::string>{"v"});
}

// A hive file saved with one or more UTF-8 byte-order marks: its first key
// is read, and a write keeps that key's values under its own name.
TEST_F(SettingsStore, ByteOrderMarksHideNoKey) {
  for (int marks = 1; marks <= 3; ++marks) {
    SCOPED_TRACE(marks);
    std::string text;
    for (int i = 0; i < marks; ++i) text += "\xEF\xBB\xBF";
    text += "[Software\\Sender]\n\"Port\"=dword:8100\n\"Address\"=sz:\"234.5.6.7\"\n";
    std::ofstream(dir / "HKEY_CURRENT_USER.reg", std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(Store(dir).readDword(Hive::CurrentUser, "Software\\Sender", "Port"), 8100u);
    ASSERT_TRUE(Store(dir).writeDword(Hive::CurrentUser, "Software\\Sender", "Port", 8200));
    Store reader(dir);
    EXPECT_EQ(reader.readDword(Hive::CurrentUser, "Software\\Sender", "Port"), 8200u);
    EXPECT_EQ(reader.readString(Hive::CurrentUser, "Software\\Sender", "Address"), "234.5.6.7");
    EXPECT_TRUE(reader.valueNames(Hive::CurrentUser, "").empty());
    EXPECT_EQ(reader.subKeys(Hive::CurrentUser, ""), std::vector<std::string>{"Software"});
  }
}

// Two stores whose hive files are one file, one of them through a link: their
// writers take turns on that file, so every write answers true and none is
// lost.
TEST_F(SettingsStore, StoresSharingAHiveFileThroughALinkLoseNothing) {
  constexpr int kWrites = 60;
  const fs::path roots[] = {dir / "a", dir / "b"};
  for (const fs::path& root : roots) fs::create_directory(root);
  std::ofstream(roots[0] / "HKEY_CURRENT_USER.reg") << "[Shared]\n";
  fs::create_symlink("../a/HKEY_CURRENT_USER.reg", roots[1] / "HKEY_CURRENT_USER.reg");
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      Store s(roots[p]);
      int refused = 0;
      for (int i = 0; i < kWrites; ++i) refused += s.writeDword(Hive::CurrentUser, "Shared", name("p", p, i), unsigned(i)) ? 0 : 1;
      ::_exit(std::min(refused, 100));
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status) << " writes answered false";
  }
  EXPECT_TRUE(fs::is_symlink(roots[1] / "HKEY_CURRENT_USER.reg"));
  EXPECT_EQ(Store(roots[1]).valueNames(Hive::CurrentUser, "Shared").size(), size_t(2 * kWrites));
}

}  // namespace
