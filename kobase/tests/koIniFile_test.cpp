#include "koIniFile.h"
#include "killed_saves.h"
#include "log_capture.h"
#include "not_text_files.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class koIniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = _temp.path();
    _path = _temp / "settings.ini";
    _ini.setFilename(_path.c_str());
  }

  void put(const std::string& content) { std::ofstream(_path) << content; }
  std::string content() const {
    std::ostringstream out;
    out << std::ifstream(_path).rdbuf();
    return out.str();
  }

  koTempDir _temp;
  std::string _dir, _path;
  koIniFile _ini;
};

TEST_F(koIniFileTest, RoundTrips) {
  EXPECT_TRUE(_ini.writeString("Sender", "Address", "234.5.6.7"));
  EXPECT_TRUE(_ini.writeUInt("Sender", "Port", 8100));
  EXPECT_TRUE(_ini.writeUInt("Sender", "All", 4294967295u));
  EXPECT_TRUE(_ini.writeFloat("Sender", "Zoom", 2.25f));
  EXPECT_EQ(content(), "[Sender]\nAddress=234.5.6.7\nPort=8100\nAll=-1\nZoom=2.250000\n");

  EXPECT_STREQ(_ini.readString("sender", "ADDRESS", "x").c_str(), "234.5.6.7");
  EXPECT_EQ(_ini.readUInt("Sender", "Port", 1), 8100u);
  EXPECT_EQ(_ini.readUInt("Sender", "All", 1), 4294967295u);
  EXPECT_FLOAT_EQ(_ini.readFloat("Sender", "Zoom", 0.5f), 2.25f);

  EXPECT_TRUE(_ini.writeString("SENDER", "port", "9"));  // overwrites in place
  EXPECT_EQ(_ini.readUInt("Sender", "Port", 1), 9u);
  EXPECT_EQ(content(), "[Sender]\nAddress=234.5.6.7\nPort=9\nAll=-1\nZoom=2.250000\n");
}

TEST_F(koIniFileTest, ReadsAsTheProfileFunctionsDo) {
  put("[A]\nText= padded value \nWord=abc\nNeg=-2\nNum=12px\nEmpty=\n");
  const struct {
    const char* key;
    unsigned asUInt;  // default 77
    float asFloat;    // default 0.5
  } cases[] = {
      {"Text", 0, 0.5f}, {"Word", 0, 0.5f}, {"Neg", 4294967294u, -2.0f},
      {"Num", 12, 12.0f}, {"Empty", 0, 0.5f}, {"Missing", 77, 0.5f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_ini.readUInt("A", c.key, 77), c.asUInt) << c.key;
    EXPECT_FLOAT_EQ(_ini.readFloat("A", c.key, 0.5f), c.asFloat) << c.key;
  }
  EXPECT_STREQ(_ini.readString("A", "Text", "").c_str(), "padded value");
  EXPECT_STREQ(_ini.readString("B", "Text", "fallback").c_str(), "fallback");
  put("[A]\nLong=" + std::string(300, 'z') + "\n");
  EXPECT_EQ(_ini.readString("A", "Long", "").length(), 259u);
}

// A snapshot answers as the single reads did when it was taken: the first of
// duplicate sections and keys, names without case, nothing before the first
// section, and nothing of a file changed or removed after it.
TEST_F(koIniFileTest, SnapshotAnswersAsTheFileWasLoaded) {
  put("Stray=0\n[A]\nKey=1\nkey=2\n\n; Key=3\n[b]\nKey=4\n[a]\nOther=5\n[B]\nMore=6\n");
  const koIniFile::Snapshot snapshot = _ini.load();
  const struct {
    const char* section;
    const char* key;
    const char* text;
  } cases[] = {
      {"A", "KEY", "1"},  {"a", "Other", "-"}, {"B", "Key", "4"}, {"B", "More", "-"},
      {"", "Stray", "-"}, {"A", "; Key", "-"}, {"C", "Key", "-"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(snapshot.readString(c.section, c.key, "-").c_str(), c.text) << c.section << " " << c.key;
    EXPECT_STREQ(_ini.readString(c.section, c.key, "-").c_str(), c.text) << c.section << " " << c.key;
  }
  put("[A]\nKey=9\n");
  EXPECT_EQ(snapshot.readUInt("A", "Key", 0), 1u);
  EXPECT_EQ(_ini.readUInt("A", "Key", 0), 9u);
  fs::remove(_path);
  EXPECT_FLOAT_EQ(snapshot.readFloat("a", "key", 0.5f), 1.0f);
  EXPECT_EQ(_ini.load().readUInt("A", "Key", 7), 7u);
}

// Names are written without their blanks; reads with the same names find them.
TEST_F(koIniFileTest, NamesWithBlanksReadBackAsWritten) {
  ASSERT_TRUE(_ini.writeString(" Sender ", "Port\t", "8100"));
  EXPECT_EQ(content(), "[Sender]\nPort=8100\n");
  EXPECT_EQ(_ini.readUInt(" Sender ", "Port\t", 1), 8100u);
  EXPECT_STREQ(_ini.readString("Sender", " port", "x").c_str(), "8100");
}

TEST_F(koIniFileTest, KeepsOtherSectionsAndLines) {
  const std::string original = "; settings\r\n[First]\r\nKeep=1\r\n\r\n[Second]\r\nOld=2\r\n";
  put(original);
  EXPECT_TRUE(_ini.writeString("First", "New", "x"));
  EXPECT_TRUE(_ini.writeString("Third", "Key", "y"));
  EXPECT_EQ(content(), "; settings\r\n[First]\r\nKeep=1\r\nNew=x\r\n\r\n[Second]\r\nOld=2\r\n[Third]\r\nKey=y\r\n");
  EXPECT_EQ(_ini.readUInt("Second", "Old", 0), 2u);
}

// A line ends at LF, CR LF or a lone CR, whichever the file's editor wrote:
// its keys are read, a write changes them in place, and the file keeps its
// comment and its line ends.
TEST_F(koIniFileTest, ReadsAndWritesBackEveryLineEnd) {
  const struct {
    const char* what;
    const char* end;
  } cases[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"lone CR", "\r"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string e = c.end;
    for (const std::string& comment : {std::string(), "; my sender" + e}) {
      put(comment + "[Sender]" + e + "MulticastTimeToLive=3" + e + "MulticastPacketSize=1400" + e);
      EXPECT_EQ(_ini.readUInt("Sender", "MulticastTimeToLive", 1), 3u);
      const koIniFile::Snapshot snapshot = _ini.load();
      EXPECT_EQ(snapshot.readUInt("Sender", "MulticastPacketSize", 1024), 1400u);
      EXPECT_EQ(snapshot.readUInt("Sender", "MulticastTimeToLive", 1), 3u);

      koIniFile::Batch batch(_ini);
      ASSERT_TRUE(batch.writeUInt("Sender", "MulticastTimeToLive", 4));
      ASSERT_TRUE(batch.writeString("Sender", "Caption", "kept"));
      ASSERT_TRUE(batch.commit());
      EXPECT_EQ(content(), comment + "[Sender]" + e + "MulticastTimeToLive=4" + e + "MulticastPacketSize=1400" + e +
                               "Caption=kept" + e);
    }
  }
}

// A file saved with UTF-8 byte-order marks (a file that went through two
// editors may carry two): its first section is read, a write finds it there
// instead of appending a second one, and a read after the write gives back
// what was written and what stood beside it.
TEST_F(koIniFileTest, ByteOrderMarksHideNoSection) {
  const std::string mark = "\xEF\xBB\xBF";
  for (int marks = 1; marks <= 3; ++marks) {
    SCOPED_TRACE(marks);
    std::string prefix;
    for (int i = 0; i < marks; ++i) prefix += mark;
    put(prefix + "[Sender]\nPort=8100\n");
    EXPECT_EQ(_ini.readUInt("Sender", "Port", 1), 8100u);
    EXPECT_EQ(_ini.load().readUInt("Sender", "Port", 1), 8100u);
    EXPECT_TRUE(_ini.load().hasSection(" sender "));
    EXPECT_FALSE(_ini.load().hasSection("Receiver"));
    ASSERT_TRUE(_ini.writeString("Sender", "Port", "9"));
    ASSERT_TRUE(_ini.writeString("Sender", "Ttl", "2"));
    EXPECT_EQ(content(), "[Sender]\nPort=9\nTtl=2\n");

    // A section of an empty name and a key of an empty name before another
    // section's key is written.
    put(prefix + "[\n=X");
    EXPECT_STREQ(_ini.readString("", "", "missing").c_str(), "X");
    ASSERT_TRUE(_ini.writeString("s", "k", ""));
    EXPECT_STREQ(_ini.readString("", "", "missing").c_str(), "X");
    EXPECT_TRUE(_ini.readString("s", "k", "missing").isEmpty());
  }
}

// A file that is no 8-bit text (an editor's UTF-16 or UTF-32, NUL bytes)
// holds no key, and a write into it, alone or in a batch, answers false with
// EILSEQ, says why in the log and leaves every byte of it.
TEST_F(koIniFileTest, LeavesAFileThatIsNoTextAsItWas) {
  for (const NotTextFile& c : notTextFiles("[Sender]\r\nPort=8100\r\n")) {
    SCOPED_TRACE(c.name);
    put(c.bytes);
    EXPECT_EQ(_ini.readUInt("Sender", "Port", 1), 1u);
    EXPECT_FALSE(_ini.load().hasSection("Sender"));
    LogCapture log;
    errno = 0;
    EXPECT_FALSE(_ini.writeString("Sender", "Port", "9"));
    EXPECT_EQ(errno, EILSEQ);
    koIniFile::Batch batch(_ini);
    EXPECT_TRUE(batch.writeUInt("Sender", "Ttl", 2));
    EXPECT_FALSE(batch.commit());
    EXPECT_EQ(content(), c.bytes);
    const std::vector<std::string> said = log.lines();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("ini file " + _path + " cannot be written (" + c.why + ")"), std::string::npos) << said[0];
  }
}

// A load of such a file says why it holds no key, as a write does. (It said
// nothing: a settings file saved as UTF-16 loaded as if it held no section.)
TEST_F(koIniFileTest, ALoadSaysWhyAFileThatIsNoTextHoldsNoKey) {
  for (const NotTextFile& c : notTextFiles("[Sender]\r\nPort=8100\r\n")) {
    SCOPED_TRACE(c.name);
    put(c.bytes);
    LogCapture log;
    EXPECT_FALSE(_ini.load().hasSection("Sender"));
    const std::vector<std::string> said = log.lines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("ini file " + _path + " cannot be read (" + c.why + ")"), std::string::npos) << said[0];
  }
  put("[Sender]\nPort=8100\n");
  LogCapture log;
  EXPECT_TRUE(_ini.load().hasSection("Sender"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(koIniFileTest, RefusesWhatWouldNotStayOneLine) {
  EXPECT_FALSE(_ini.writeString("A", "Key", "two\nlines"));
  EXPECT_FALSE(_ini.writeString("A", "K=ey", "v"));
  EXPECT_FALSE(_ini.writeString("A]", "Key", "v"));
  EXPECT_FALSE(_ini.writeString("", "Key", "v"));
  EXPECT_FALSE(fs::exists(_path));
  koIniFile unwritable((_dir + "/missing/settings.ini").c_str());
  EXPECT_FALSE(unwritable.writeString("A", "Key", "v"));
}

// A batch changes the file only when it commits, then once, with every key
// of it and the file's other sections and lines as they were.
TEST_F(koIniFileTest, BatchReplacesTheFileOnceWhole) {
  const std::string original = "; settings\r\n[Other]\r\nKeep=1\r\n[Sender]\r\nA=old\r\n";
  put(original);
  {
    koIniFile::Batch batch(_ini);
    EXPECT_TRUE(batch.writeString("Sender", "A", "new"));
    EXPECT_FALSE(batch.writeString("Sender", "Caption", "two\nlines"));  // refused alone
    EXPECT_TRUE(batch.writeUInt("Sender", "B", 7));
    EXPECT_EQ(content(), original);
    EXPECT_TRUE(batch.commit());
    EXPECT_FALSE(batch.commit());  // the batch has ended
    EXPECT_FALSE(batch.writeString("Sender", "C", "late"));
  }
  const std::string saved = "; settings\r\n[Other]\r\nKeep=1\r\n[Sender]\r\nA=new\r\nB=7\r\n";
  EXPECT_EQ(content(), saved);
  {
    koIniFile::Batch abandoned(_ini);
    EXPECT_TRUE(abandoned.writeString("Sender", "A", "lost"));
  }
  EXPECT_EQ(content(), saved);
  koIniFile::Batch unwritable(koIniFile((_dir + "/missing/settings.ini").c_str()));
  EXPECT_TRUE(unwritable.writeString("Sender", "A", "x"));
  EXPECT_FALSE(unwritable.commit());
}

// A process killed at any point of its saves leaves the file as one whole
// save: the one before or the one it was making.
TEST_F(koIniFileTest, KilledBatchesLeaveTheOldFileOrTheNew) {
  constexpr int kKeys = 30;
  auto save = [&](int generation) {
    koIniFile::Batch batch(_ini);
    for (int i = 0; i < kKeys; ++i)
      batch.writeString("Sender", koString("Key") + koString(i), koString(generation * 1000 + i));
    return batch.commit();
  };
  put("; kept\n[Other]\nKeep=1\n");
  ASSERT_TRUE(save(0));
  std::vector<std::string> whole;  // the file after each generation's save
  for (int generation = 0; generation < 3; ++generation) {
    ASSERT_TRUE(save(generation));
    whole.push_back(content());
  }
  ASSERT_TRUE(save(0));
  killDuringSaves(
      12, [&](int generation) { save(generation); },
      [&](int trial) {
        const std::string now = content();
        EXPECT_NE(std::find(whole.begin(), whole.end(), now), whole.end()) << "trial " << trial << ":\n" << now;
      });
  ASSERT_TRUE(save(0));
  EXPECT_EQ(content(), whole[0]);
  EXPECT_FALSE(fs::exists(_path + ".tmp"));
}

// Writers killed in the middle of a write leave no temporary file behind once
// the next write is done.
TEST_F(koIniFileTest, KilledWritersLeaveNoTemporaryFiles) {
  auto temporaries = [&] {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(_dir))
      n += entry.path().filename().string().starts_with("settings.ini.tmp") ? 1 : 0;
    return n;
  };
  const std::string big(1 << 21, 'v');  // long enough for a write to be caught at it
  for (int kill = 0; kill < 4; ++kill) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) _ini.writeString("S", "Big", big.c_str());
    }
    bool caught = false;
    for (int spin = 0; spin < 200000 && !caught; ++spin) caught = temporaries() > 0;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(caught) << "no write was seen";
  }
  ASSERT_TRUE(_ini.writeString("S", "After", "1"));
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(_ini.readUInt("S", "After", 0), 1u);
}

TEST_F(koIniFileTest, ConcurrentWritersLoseNothing) {
  constexpr int kKeys = 40;
  pid_t children[2];
  for (int writer = 0; writer < 2; ++writer) {
    children[writer] = fork();
    ASSERT_GE(children[writer], 0);
    if (children[writer] == 0) {
      koIniFile ini(_path.c_str());
      bool ok = true;
      for (int i = 0; i < kKeys; ++i)
        ok = ini.writeUInt(writer ? "Odd" : "Even", koString(i), static_cast<unsigned>(i)) && ok;
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int i = 0; i < kKeys; ++i) {
    EXPECT_EQ(_ini.readUInt("Even", koString(i), 999), static_cast<unsigned>(i));
    EXPECT_EQ(_ini.readUInt("Odd", koString(i), 999), static_cast<unsigned>(i));
  }
}

// Two processes save one file at once under different names: through a link
// and by the file's own name, or through two links. They take turns on the
// file they replace, so every save answers true and none is lost, and a
// reader meanwhile sees one whole save or another, never an empty or partial
// file.
TEST_F(koIniFileTest, SavesOfOneFileThroughDifferentNamesTakeTurns) {
  constexpr int kSaves = 60;
  const std::string pad(4000, 'x');
  fs::create_directory(_dir + "/links");
  fs::create_symlink("settings.ini", _dir + "/link.ini");
  fs::create_symlink("../link.ini", _dir + "/links/link.ini");
  const struct {
    const char* what;
    std::string names[2];
  } cases[] = {
      {"a link and the file's own name", {_dir + "/link.ini", _path}},
      {"two links", {_dir + "/link.ini", _dir + "/links/link.ini"}},
  };
  // Whole: both writers' sections, each with its count and its whole pad.
  auto whole = [&](const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    for (const char* section : {"[A]", "[B]"}) {
      if (!std::getline(lines, line) || line != section) return false;
      if (!std::getline(lines, line) || !line.starts_with("N=") || line.size() < 3 ||
          line.find_first_not_of("0123456789", 2) != std::string::npos)
        return false;
      if (!std::getline(lines, line) || line != "Pad=" + pad) return false;
    }
    return !std::getline(lines, line);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("[A]\nN=0\nPad=" + pad + "\n[B]\nN=0\nPad=" + pad + "\n");
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
      children[writer] = fork();
      ASSERT_GE(children[writer], 0);
      if (children[writer] == 0) {
        const koIniFile ini(c.names[writer].c_str());
        int refused = 0;
        for (int i = 1; i <= kSaves; ++i) {
          koIniFile::Batch batch(ini);
          batch.writeUInt(writer ? "B" : "A", "N", static_cast<unsigned>(i));
          batch.writeString(writer ? "B" : "A", "Pad", pad.c_str());
          refused += batch.commit() ? 0 : 1;
        }
        _exit(std::min(refused, 100));
      }
    }
    int reads = 0, broken = 0, running = 2;
    std::string seen;
    while (running > 0) {
      const std::string now = content();
      ++reads;
      if (!whole(now) && broken++ == 0) seen = now;
      for (pid_t& child : children) {
        int status = 0;
        if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status) << " saves answered false";
          child = 0;
          --running;
        }
      }
    }
    EXPECT_EQ(broken, 0) << "of " << reads << " reads; the first:\n" << seen.substr(0, 200);
    EXPECT_EQ(_ini.readUInt("A", "N", 0), unsigned(kSaves));
    EXPECT_EQ(_ini.readUInt("B", "N", 0), unsigned(kSaves));
    EXPECT_TRUE(fs::is_symlink(_dir + "/link.ini"));
  }
}

// A FIFO named as the file is refused at once, for reading and for writing,
// and stays; the process never waits for a writer at its other end.
TEST_F(koIniFileTest, RefusesAFifoWithoutWaiting) {
  ASSERT_EQ(mkfifo(_path.c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    const bool refused = _ini.readUInt("Sender", "Port", 7) == 7 && !_ini.load().hasSection("Sender") &&
                         !_ini.writeString("Sender", "Port", "8");
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (WIFSIGNALED(status) ? "it waited" : "not refused");
  EXPECT_TRUE(fs::is_fifo(_path));
}

}  // namespace
