#include "vzNamePriorityList.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "koObjectPtr.h"
#include "log_capture.h"
#include "not_text_files.h"

namespace {

namespace fs = std::filesystem;
using P = vzNamePriorityList::PriorityEnum;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "graphery_names.XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

koObjectPtr<vzNamePriorityList> makeList() { return koObjectPtr<vzNamePriorityList>(new vzNamePriorityList); }

struct FileCase {
  const char* what;
  std::string text;
  std::vector<std::pair<std::string, P>> entries;  // in list order
};

class NamePriorityFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(NamePriorityFile, LoadsTheEntriesInOrder) {
  TempDir dir;
  const fs::path file = dir.path / "p.txt";
  write(file, GetParam().text);
  auto list = makeList();
  ASSERT_TRUE(list->load(file.c_str()));
  const auto& expected = GetParam().entries;
  ASSERT_EQ(list->getNumNames(), expected.size());
  for (unsigned i = 0; i < expected.size(); ++i) {
    EXPECT_STREQ(list->getName(i).c_str(), expected[i].first.c_str()) << i;
    EXPECT_EQ(list->getPriority(expected[i].first.c_str()), expected[i].second) << expected[i].first;
  }
}

const FileCase kFileCases[] = {
    {"the three words, compared without case",
     "A,recommended\nB,GENERAL\nC,un-recommended\n",
     {{"A", P::RecommendedPriority}, {"B", P::GeneralPriority}, {"C", P::UnRecommendedPriority}}},
    {"comments, blank lines and lines of blanks are skipped; the first line of a name wins",
     "// encoders\n\n  \t \n   // indented comment\nX,recommended\nX,General\n",
     {{"X", P::RecommendedPriority}}},
    {"CR LF line ends: the CR is not part of the word or the name",
     "A,Recommended\r\nB,Un-Recommended\r\n",
     {{"A", P::RecommendedPriority}, {"B", P::UnRecommendedPriority}}},
    {"leading blanks stay part of the name",
     "  Codec,General\n",
     {{"  Codec", P::GeneralPriority}}},
    {"no comma, or an unknown word: skipped",
     "Lonely\nOdd,Maybe\nGood,General\n",
     {{"Good", P::GeneralPriority}}},
    {"a name with a comma is cut there: skipped, or read under its first piece before a word",
     "Mpeg,Layer 2,General\nMpeg, Recommended\nMpeg,Recommended\n",
     {{"Mpeg", P::RecommendedPriority}}},
    {"a leading comma loses the empty name",
     ",Recommended\n,General,Recommended\n",
     {{"General", P::RecommendedPriority}}},
    {"anything after the word is ignored",
     "N,General,trailing,more\n",
     {{"N", P::GeneralPriority}}},
    {"a line over 1023 characters is skipped whole, not cut into entries",
     std::string(1100, 'x') + ",General\n" + std::string(1000, 'y') + "Z,General\nok,General\n",
     {{std::string(1000, 'y') + "Z", P::GeneralPriority}, {"ok", P::GeneralPriority}}},
    {"no line end after the last line", "Last,Recommended", {{"Last", P::RecommendedPriority}}},
    {"lone CR line ends",
     "A,Recommended\rB,Un-Recommended\r",
     {{"A", P::RecommendedPriority}, {"B", P::UnRecommendedPriority}}},
    {"mixed line ends",
     "A,Recommended\r\nB,General\rC,Un-Recommended\n",
     {{"A", P::RecommendedPriority}, {"B", P::GeneralPriority}, {"C", P::UnRecommendedPriority}}},
    {"a UTF-8 byte-order mark is no part of the first name",
     "\xEF\xBB\xBF" "A,Recommended\r\n",
     {{"A", P::RecommendedPriority}}},
};

INSTANTIATE_TEST_SUITE_P(Table, NamePriorityFile, ::testing::ValuesIn(kFileCases));

// Bytes 1 to 255 from a fixed seed: a file of binary bytes without NUL,
// which the reader takes as 8-bit text of unreadable lines.
std::string binaryBytes(std::size_t size) {
  std::string bytes;
  unsigned state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    const char c = static_cast<char>((state >> 16) % 255 + 1);
    if (bytes.empty() && (c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '/')) continue;
    bytes += c;
  }
  return bytes;
}

std::string entries(unsigned count) {
  std::string text;
  for (unsigned i = 0; i < count; ++i) text += "enc " + std::to_string(i) + ",General\r\n";
  return text;
}

struct KeptCase {
  const char* what;
  std::string text;                // the file as the user left it
  std::vector<std::string> asked;  // names asked for before the save
  std::string saved;               // the file after the save
  const char* said;                // the log line's words after the file's name; null: nothing said
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.what; }

class NamePriorityKeptLines : public ::testing::TestWithParam<KeptCase> {};

// A save writes back every line the load read, where it stood, and adds
// the names asked for since; the load says which lines it could not read.
TEST_P(NamePriorityKeptLines, ASaveKeepsEveryLineRead) {
  TempDir dir;
  const fs::path file = dir.path / "p.txt";
  write(file, GetParam().text);
  LogCapture log;
  auto list = makeList();
  ASSERT_TRUE(list->load(file.c_str()));
  const auto said = log.lines();
  if (GetParam().said) {
    EXPECT_EQ(said.size(), 1u);
    if (!said.empty()) {
      EXPECT_EQ(said[0].substr(said[0].find(file.string())), file.string() + ": " + GetParam().said);
    }
  } else {
    EXPECT_TRUE(said.empty()) << said[0];
  }
  for (const std::string& name : GetParam().asked) list->getPriority(name.c_str());
  ASSERT_TRUE(list->save(file.c_str()));
  EXPECT_EQ(read(file), GetParam().saved);
  EXPECT_TRUE(log.lines().empty());
}

const std::string kNote = "// my note\r\nVarzel H.264 Video Encoder,Recomended\r\nVarzel Audio Encoder,Recommended\r\n";
const std::string kBinary = binaryBytes(3 * 1024);

const KeptCase kKeptCases[] = {
    {"a comment and a misspelled word", kNote, {}, kNote,
     "1 line not read (line 2); a save keeps it as it stands"},
    {"the misspelled line's name, asked for, is added as General after the others",
     kNote, {"Varzel H.264 Video Encoder", "Varzel Audio Encoder"},
     kNote + "Varzel H.264 Video Encoder,General\r\n",
     "1 line not read (line 2); a save keeps it as it stands"},
    {"a file holding only a misspelled line", "Enc,Recomended\r\n", {}, "Enc,Recomended\r\n",
     "1 line not read (line 1); a save keeps it as it stands"},
    {"3 KB of binary bytes without NUL, byte for byte", kBinary, {}, kBinary,
     "24 lines not read (the first at line 1); a save keeps them as they stand"},
    {"blank lines, blanks and comments are kept and not said", "\r\n \t\r\n  // c\r\nA,General\r\n\r\n", {"B"},
     "\r\n \t\r\n  // c\r\nA,General\r\n\r\nB,General\r\n", nullptr},
    {"a read line keeps its words: the word's case, text after the word, a leading comma",
     "N,general,more\r\n,General,un-recommended\r\n", {"N", "General"},
     "N,general,more\r\n,General,un-recommended\r\n", nullptr},
    {"each line keeps its own end; an added line takes the first line's, after a last line without one",
     "A,general\nno comma\rB,Recommended\r\nC,General", {"D"},
     "A,general\nno comma\rB,Recommended\r\nC,General\nD,General\n",
     "1 line not read (line 2); a save keeps it as it stands"},
    {"a name listed before: its later lines are kept, the first one counts",
     "X,Recommended\r\nY,General\r\nX,General\r\nX,Un-Recommended\r\n", {"X"},
     "X,Recommended\r\nY,General\r\nX,General\r\nX,Un-Recommended\r\n",
     "2 lines not read (the first at line 3); a save keeps them as they stand"},
    {"a line over 1023 characters", "A,General\r\n" + std::string(1100, 'x') + ",General\r\n", {},
     "A,General\r\n" + std::string(1100, 'x') + ",General\r\n",
     "1 line not read (line 2); a save keeps it as it stands"},
    {"names past the 4096th are kept, not read", entries(4098), {}, entries(4098),
     "2 lines not read (the first at line 4097); a save keeps them as they stand"},
    {"names past the 4096th, asked for, are listed already: the file does not grow",
     entries(4099), {"enc 4097", "enc 4098", "new"}, entries(4099) + "new,General\r\n",
     "3 lines not read (the first at line 4097); a save keeps them as they stand"},
};

INSTANTIATE_TEST_SUITE_P(Table, NamePriorityKeptLines, ::testing::ValuesIn(kKeptCases));

struct EditCase {
  const char* what;
  std::string loaded;                 // the file at the load
  std::vector<std::string> asked;     // names asked for after the load
  std::optional<std::string> edited;  // the file the user left before the save; none: removed
  std::string saved;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.what; }

class NamePriorityEdits : public ::testing::TestWithParam<EditCase> {};

// The file edited by hand between the load and the save (the program
// running): the save reads it again and adds only the names asked for
// since the load that no line of it lists.
TEST_P(NamePriorityEdits, WhatTheUserWroteOutlivesTheSave) {
  TempDir dir;
  const fs::path file = dir.path / "p.txt";
  write(file, GetParam().loaded);
  auto list = makeList();
  ASSERT_TRUE(list->load(file.c_str()));
  for (const std::string& name : GetParam().asked) list->getPriority(name.c_str());
  if (GetParam().edited) {
    write(file, *GetParam().edited);
  } else {
    fs::remove(file);
  }
  LogCapture log;
  ASSERT_TRUE(list->save(file.c_str()));
  EXPECT_EQ(read(file), GetParam().saved);
  EXPECT_TRUE(log.lines().empty());
}

const EditCase kEditCases[] = {
    {"new text: its lines as written, a name asked for that it lacks added with its line end",
     "A,General\r\nB,General\r\n", {"A", "C"}, "// mine\nA,Recommended\nB,Un-Recommended\nbad\n",
     "// mine\nA,Recommended\nB,Un-Recommended\nbad\nC,General\n"},
    {"a name asked for that the user listed meanwhile: the user's line alone",
     "A,General\r\n", {"A", "C"}, "A,General\r\nC,Un-Recommended\r\n", "A,General\r\nC,Un-Recommended\r\n"},
    {"a line the user removed stays removed",
     "A,Recommended\r\nB,Un-Recommended\r\n", {"A", "B"}, "A,Recommended\r\n", "A,Recommended\r\n"},
    {"the file removed: the names asked for since the load", "A,Recommended\r\n", {"A", "N"}, std::nullopt,
     "N,General\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, NamePriorityEdits, ::testing::ValuesIn(kEditCases));

// A priority changed or removed rewrites or drops that entry's line alone;
// set back to the word read, the line is the one read again.
TEST(NamePriorityList, ChangesTouchOnlyTheirOwnLines) {
  TempDir dir;
  const fs::path file = dir.path / "p.txt";
  const std::string text = "// keep\nA,general,note\nB,General\nbad\nC,Recommended\n";
  write(file, text);
  auto list = makeList();
  ASSERT_TRUE(list->load(file.c_str()));
  list->setPriority("A", P::UnRecommendedPriority);
  list->removePriority("B");
  list->setPriority("C", P::GeneralPriority);
  list->setPriority("C", P::RecommendedPriority);
  ASSERT_TRUE(list->save(file.c_str()));
  EXPECT_EQ(read(file), "// keep\nA,Un-Recommended\nbad\nC,Recommended\n");

  list->removeAllPriorities();
  ASSERT_TRUE(list->save(file.c_str()));
  EXPECT_EQ(read(file), "// keep\nbad\n");
}

TEST(NamePriorityList, UnknownNamesCountAsGeneralAndAreSaved) {
  TempDir dir;
  auto list = makeList();
  EXPECT_EQ(list->getPriority("Video Codec"), P::GeneralPriority);
  const fs::path file = dir.path / "out.txt";
  ASSERT_TRUE(list->save(file.c_str()));
  EXPECT_EQ(read(file), "Video Codec,General\r\n");
}

TEST(NamePriorityList, SaveAndLoadKeepOrderAndPriorities) {
  TempDir dir;
  auto list = makeList();
  list->setPriority("b", P::UnRecommendedPriority);
  list->setPriority("a", P::RecommendedPriority);
  list->setPriority("b", P::RecommendedPriority);  // replaces
  list->setPriority("c", P::GeneralPriority);
  list->removePriority("c");
  list->removePriority("missing");
  const fs::path file = dir.path / "p.txt";
  ASSERT_TRUE(list->save(file.c_str()));
  EXPECT_EQ(read(file), "b,Recommended\r\na,Recommended\r\n");

  auto loaded = makeList();
  loaded->setPriority("stale", P::UnRecommendedPriority);
  ASSERT_TRUE(loaded->load(file.c_str()));
  ASSERT_EQ(loaded->getNumNames(), 2u);
  EXPECT_EQ(loaded->getPriority("b"), P::RecommendedPriority);
  EXPECT_EQ(loaded->getPriority("stale"), P::GeneralPriority);  // emptied by the load
}

TEST(NamePriorityList, MissingFileLeavesTheListAndEmptyListSavesEmptyFile) {
  TempDir dir;
  auto list = makeList();
  list->setPriority("kept", P::RecommendedPriority);
  EXPECT_FALSE(list->load((dir.path / "none.txt").c_str()));
  EXPECT_EQ(list->getPriority("kept"), P::RecommendedPriority);

  list->removeAllPriorities();
  const fs::path file = dir.path / "empty.txt";
  ASSERT_TRUE(list->save(file.c_str()));
  EXPECT_EQ(read(file), "");
  EXPECT_FALSE(list->save((dir.path / "no/such/dir.txt").c_str()));
}

// Saved whole: a new file takes the old one's place (a hard link keeps the
// old text), through a symbolic link to the file it names, the link kept.
TEST(NamePriorityList, SaveReplacesTheFileWholeThroughALink) {
  TempDir dir;
  fs::create_directory(dir.path / "dotfiles");
  const fs::path file = dir.path / "dotfiles" / "p.txt", link = dir.path / "p.txt", old = dir.path / "old.txt";
  write(file, "enc,General\r\n");
  fs::create_hard_link(file, old);
  fs::create_symlink(file, link);
  auto list = makeList();
  list->setPriority("enc", P::RecommendedPriority);
  ASSERT_TRUE(list->save(link.c_str()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(file), "enc,Recommended\r\n");
  EXPECT_EQ(read(old), "enc,General\r\n");
  EXPECT_FALSE(fs::exists(dir.path / "dotfiles" / "p.txt.tmp"));
}

// Two of the user's choices in a file that is no 8-bit text: the load takes
// nothing from it and says so once, and no save replaces it, beside the
// program or in the configuration directory.
TEST(NamePriorityList, AFileThatIsNoTextIsLeftAsItIsAndSaidOnce) {
  const std::string choices = "Enc A,Recommended\r\nEnc B,Un-Recommended\r\n";
  // ASCII as `width`-byte characters, little- or big-endian, after `mark`.
  const auto widened = [&](std::string mark, size_t width, bool bigEndian) {
    for (char c : choices) {
      std::string unit(width, '\0');
      unit[bigEndian ? width - 1 : 0] = c;
      mark += unit;
    }
    return mark;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-16, little-endian", widened("\xFF\xFE", 2, false)},
      {"UTF-16, big-endian", widened("\xFE\xFF", 2, true)},
      {"UTF-32, little-endian", widened(std::string("\xFF\xFE\0\0", 4), 4, false)},
      {"NUL bytes", "Enc A,Recommended\r\n" + std::string(4, '\0') + "Enc B,General\r\n"},
  };
  TempDir config;
  setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
  const std::string name = "graphery_test_text_" + std::to_string(::getpid()) + ".txt";
  const fs::path programFile = fs::read_symlink("/proc/self/exe").parent_path() / name;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(programFile, c.bytes);
    LogCapture log;
    auto list = makeList();
    list->setPriority("kept", P::RecommendedPriority);
    EXPECT_FALSE(list->loadFromProgramDirectory(name.c_str()));
    EXPECT_EQ(list->getNumNames(), 1u);
    EXPECT_EQ(list->getPriority("kept"), P::RecommendedPriority);
    const auto said = log.lines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(programFile.string() + " cannot be read"), std::string::npos) << said[0];
    EXPECT_FALSE(list->saveToProgramDirectory(name.c_str()));
    EXPECT_FALSE(list->save(programFile.c_str()));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(read(programFile), c.bytes);
    EXPECT_FALSE(fs::exists(config.path / "Kestova" / name));
  }
  fs::remove(programFile);
}

// The file saved as no 8-bit text while the program ran (read well at its
// start): the save leaves every byte of it, writes no copy in the
// configuration directory, and says so.
TEST(NamePriorityList, AFileThatBecameNoTextIsLeftAsItIsAndSaid) {
  const std::string text = "Enc A,Recommended\r\nEnc B,Un-Recommended\r\n";
  TempDir config;
  setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
  const std::string name = "graphery_test_became_" + std::to_string(::getpid()) + ".txt";
  const fs::path programFile = fs::read_symlink("/proc/self/exe").parent_path() / name;
  for (const NotTextFile& c : notTextFiles(text)) {
    SCOPED_TRACE(c.name);
    write(programFile, text);
    auto list = makeList();
    ASSERT_TRUE(list->loadFromProgramDirectory(name.c_str()));
    list->getPriority("Enc New");
    write(programFile, c.bytes);
    LogCapture log;
    EXPECT_FALSE(list->saveToProgramDirectory(name.c_str()));
    const auto said = log.lines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(programFile.string() + " cannot be read (" + c.why + "); it is left as it is"),
              std::string::npos)
        << said[0];
    EXPECT_EQ(read(programFile), c.bytes);
    EXPECT_FALSE(fs::exists(config.path / "Kestova" / name));
  }
  fs::remove(programFile);
  fs::remove(fs::path(programFile) += ".lock");
}

// Where neither the program's file nor the copy in the configuration
// directory can be written, the log says so with the cause.
TEST(NamePriorityList, SaysWhenItCanWriteNeitherFile) {
  TempDir dir;
  write(dir.path / "config", "a file where a folder belongs");
  setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
  const std::string name = "graphery_test_unwritable_" + std::to_string(::getpid()) + ".txt";
  const fs::path programFile = fs::read_symlink("/proc/self/exe").parent_path() / name;
  fs::create_directory(programFile);
  LogCapture log;
  auto list = makeList();
  list->setPriority("enc", P::GeneralPriority);
  EXPECT_FALSE(list->saveToProgramDirectory(name.c_str()));
  const auto said = log.lines();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find(name + " cannot be written (Not a directory)"), std::string::npos) << said[0];
  fs::remove(programFile);
  fs::remove(fs::path(programFile) += ".lock");
}

TEST(NamePriorityList, CopiesAreIndependent) {
  vzNamePriorityList a;
  a.setPriority("x", P::RecommendedPriority);
  vzNamePriorityList b(a);
  b.setPriority("x", P::UnRecommendedPriority);
  EXPECT_EQ(a.getPriority("x"), P::RecommendedPriority);
  EXPECT_EQ(b.getPriority("x"), P::UnRecommendedPriority);
}

// The host program's directory here is the test's own; where its file
// cannot be written, the copy goes to the configuration directory and is
// read back from there until the program's file can be written again.
TEST(NamePriorityList, ProgramDirectoryFilesFallBackToTheConfigurationDirectory) {
  TempDir config;
  setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
  const std::string name = "graphery_test_priorities_" + std::to_string(::getpid()) + ".txt";
  const fs::path programFile = fs::read_symlink("/proc/self/exe").parent_path() / name;
  const fs::path configFile = config.path / "Kestova" / name;

  auto list = makeList();
  list->setPriority("enc", P::RecommendedPriority);
  ASSERT_TRUE(list->saveToProgramDirectory(name.c_str()));
  EXPECT_EQ(read(programFile), "enc,Recommended\r\n");
  EXPECT_FALSE(fs::exists(configFile));

  // A name that cannot be written as a file (even by root).
  fs::remove(programFile);
  fs::create_directory(programFile);
  list->setPriority("enc", P::UnRecommendedPriority);
  ASSERT_TRUE(list->saveToProgramDirectory(name.c_str()));
  EXPECT_EQ(read(configFile), "enc,Un-Recommended\r\n");
  auto loaded = makeList();
  ASSERT_TRUE(loaded->loadFromProgramDirectory(name.c_str()));
  EXPECT_EQ(loaded->getPriority("enc"), P::UnRecommendedPriority);

  // Writable again: the program's file is the latest and the copy goes.
  fs::remove(programFile);
  ASSERT_TRUE(list->saveToProgramDirectory(name.c_str()));
  EXPECT_FALSE(fs::exists(configFile));
  ASSERT_TRUE(loaded->loadFromProgramDirectory(name.c_str()));
  EXPECT_EQ(loaded->getPriority("enc"), P::UnRecommendedPriority);
  fs::remove(programFile);
  fs::remove(fs::path(programFile) += ".lock");
}

// Read from the copy in the configuration directory, saved where the
// program's own file can be written again: the copy as the user left it is
// what the save starts from.
TEST(NamePriorityList, ACopyEditedDuringTheRunIsWhatTheProgramFileGets) {
  TempDir config;
  setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
  const std::string name = "graphery_test_copy_" + std::to_string(::getpid()) + ".txt";
  const fs::path programFile = fs::read_symlink("/proc/self/exe").parent_path() / name;
  const fs::path configFile = config.path / "Kestova" / name;
  fs::create_directories(configFile.parent_path());
  write(programFile, "enc,General\r\n");
  write(configFile, "enc,Recommended\r\n");
  auto list = makeList();
  ASSERT_TRUE(list->loadFromProgramDirectory(name.c_str()));
  list->getPriority("new");
  write(configFile, "// mine\r\nenc,Un-Recommended\r\n");
  ASSERT_TRUE(list->saveToProgramDirectory(name.c_str()));
  EXPECT_EQ(read(programFile), "// mine\r\nenc,Un-Recommended\r\nnew,General\r\n");
  EXPECT_FALSE(fs::exists(configFile));
  fs::remove(programFile);
  fs::remove(fs::path(programFile) += ".lock");
}

}  // namespace
