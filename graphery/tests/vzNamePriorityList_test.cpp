#include "vzNamePriorityList.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "koObjectPtr.h"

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
};

INSTANTIATE_TEST_SUITE_P(Table, NamePriorityFile, ::testing::ValuesIn(kFileCases));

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
}

}  // namespace
