/*
 * Checks koFile's path splitting on both separator kinds, the module, temporary and configuration
 * paths, and the lookup of program files beside the program or in the configuration folder. It
 * also covers opening, reading and writing files, the position stack, and wildcard searches in one
 * or several directories.
 */
#include "koFile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// An empty koString may give a null c_str, which is compared as "".
const char* text(const koString& s) { return s.c_str() ? s.c_str() : ""; }

// The last '/' or '\\' splits the name from the directory, and the extension is taken from the
// name part only.
TEST(koFileTest, PathHelpers) {
  const struct {
    const char* path;
    const char* name;
    const char* directory;
    const char* extension;
  } cases[] = {
      {"C:\\dir\\name.txt", "name.txt", "C:\\dir", "txt"},
      {"dir/name.txt", "name.txt", "dir", "txt"},
      {"name.txt", "name.txt", "", "txt"},
      {"C:\\dir\\", "", "C:\\dir", ""},
      {"a/b\\c.d", "c.d", "a/b", "d"},          // mixed separators: the last one splits
      {"a\\b/c", "c", "a\\b", ""},
      {"a.b\\c", "c", "a.b", ""},               // a dotted folder is no extension
      {"/home/u/v1.2/README", "README", "/home/u/v1.2", ""},
      {"archive.tar.gz", "archive.tar.gz", "", "gz"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(text(koFile::getFilenameWithoutPath(c.path)), c.name);
    EXPECT_STREQ(text(koFile::getPathWithoutFilename(c.path)), c.directory);
    EXPECT_STREQ(text(koFile::getExtension(c.path)), c.extension);
  }
}

TEST(koFileTest, ModuleAndTemporaryPaths) {
  // The module path is the directory part of the module filename.
  EXPECT_EQ(fs::path(koFile::getModulePath().c_str()), fs::path(koFile::getModuleFilename().c_str()).parent_path());
  EXPECT_STREQ(text(koFile::getFilenameWithoutPath(koFile::getModuleFilename())), "kobase_test");
  koString temporary = koFile::getTemporaryFilename("ko");
  ASSERT_FALSE(temporary.isEmpty());
  EXPECT_TRUE(fs::is_regular_file(temporary.c_str()));
  // getTemporaryPath ends with '/'.
  EXPECT_EQ(koFile::getPathWithoutFilename(temporary) + "/", koFile::getTemporaryPath());
  fs::remove(temporary.c_str());
}

// Files beside the program, else their copy in the configuration folder.
TEST(koFileTest, ConfigurationPathAndProgramFiles) {
  koTempDir config;
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  // Saved so that the variable can be restored at the end.
  const std::string saved = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  // The configuration path is XDG_CONFIG_HOME followed by "/Kestova".
  EXPECT_EQ(std::string(koFile::getConfigurationPath().c_str()), config / "Kestova");

  const std::string beside = std::string(koFile::getModulePath().c_str()) + "/kobase_test";
  EXPECT_EQ(std::string(koFile::findProgramFile("kobase_test").c_str()), beside);  // the program itself
  const std::string missing = std::string(koFile::getModulePath().c_str()) + "/no_such_file.bmp";
  // A file found nowhere still yields the path beside the program.
  EXPECT_EQ(std::string(koFile::findProgramFile("no_such_file.bmp").c_str()), missing);
  fs::create_directories(config / "Kestova");
  std::ofstream(config / "Kestova/no_such_file.bmp") << "copy";
  // Once a copy exists in the configuration folder and none beside the program, the copy is
  // returned.
  EXPECT_EQ(std::string(koFile::findProgramFile("no_such_file.bmp").c_str()), config / "Kestova/no_such_file.bmp");

  unsetenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  if (home && *home) {
    // Without XDG_CONFIG_HOME, the path falls back to HOME/.config/Kestova.
    EXPECT_EQ(std::string(koFile::getConfigurationPath().c_str()), std::string(home) + "/.config/Kestova");
  }
  if (oldConfig) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

class koFileDirTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& content) { std::ofstream(_temp / name) << content; }
  koTempDir _temp;
  // A reference into _temp, declared after it so that _temp is built first.
  const std::string& _dir = _temp.path();
};

TEST_F(koFileDirTest, SizePositionsAndStack) {
  put("data.bin", std::string(100, 'x'));
  koFile file;
  // Popping from an empty stack fails.
  EXPECT_FALSE(file.pop());
  ASSERT_TRUE(file.open((_dir + "/data.bin").c_str(), koFile::Read));
  EXPECT_EQ(file.getSize(), 100);
  char buffer[10];
  // read takes an item size and a count and returns the count of items read.
  EXPECT_EQ(file.read(buffer, 1, 10), 10u);
  // The pushed position is 10; pop restores it after the read of 2 more items, and a second pop
  // fails with the position unchanged.
  EXPECT_TRUE(file.push());
  EXPECT_EQ(file.read(buffer, 5, 2), 2u);
  EXPECT_TRUE(file.pop());
  int64_t position = -1;
  EXPECT_TRUE(file.getPosition(position));
  EXPECT_EQ(position, 10);
  EXPECT_FALSE(file.pop());
  EXPECT_TRUE(file.getPosition(position));
  EXPECT_EQ(position, 10);

  // A second open closes the first file; write mode reports the old size.
  ASSERT_TRUE(file.open((_dir + "/data.bin").c_str(), koFile::Write));
  EXPECT_EQ(file.getSize(), 100);
  EXPECT_EQ(file.write("abc", 1, 3), 3u);
  EXPECT_TRUE(file.close());
  // getSize still reported 100, but after closing the file holds only the 3 written bytes.
  EXPECT_EQ(fs::file_size(_dir + "/data.bin"), 3u);
  // Closing clears the name.
  EXPECT_TRUE(file.getName().isEmpty());

  EXPECT_FALSE(file.open((_dir + "/missing/x").c_str(), koFile::Read));
  // A failed open keeps the name it tried.
  EXPECT_STREQ(file.getName().c_str(), (_dir + "/missing/x").c_str());
  // An unknown mode value and a directory are both refused.
  EXPECT_FALSE(file.open((_dir + "/data.bin").c_str(), static_cast<koFile::ModeEnum>(3)));
  EXPECT_FALSE(file.open(_dir.c_str(), koFile::Read));
}

TEST_F(koFileDirTest, FindFilenames) {
  for (const char* name : {"b.txt", "a.txt", "c.log"}) put(name, "");
  koArray<koString> found = koFile::findFilenames((_dir + "/*.txt").c_str());
  ASSERT_EQ(found.getSize(), 2u);
  // Results come back sorted, although b.txt was created first.
  EXPECT_STREQ(found[0].c_str(), (_dir + "/a.txt").c_str());
  EXPECT_STREQ(found[1].c_str(), (_dir + "/b.txt").c_str());

  koArray<koString> directories;
  directories.append(_dir.c_str());
  directories.append((_dir + "/none").c_str());
  directories.append(_dir.c_str());
  // Each listed directory is searched in turn: the missing one adds nothing and the repeated one
  // counts twice. Only the name part of the pattern, "*.log", is used.
  EXPECT_EQ(koFile::findFilenames(directories, "x\\*.log").getSize(), 2u);

  std::string previous = fs::current_path();
  fs::current_path(_dir);
  koArray<koString> here = koFile::findFilenames("c.*");  // no directory part: the current directory
  fs::current_path(previous);
  ASSERT_EQ(here.getSize(), 1u);
  // Names found in the current directory carry no directory prefix.
  EXPECT_STREQ(here[0].c_str(), "c.log");
}

}  // namespace
