// Which paths a settings file may be read from and written to: regular files
// only, checked without waiting on a FIFO (with or without a reader at its
// other end) or a device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "settings_file_access.h"

namespace {

TEST(SettingsFileAccess, OnlyRegularFilesAreReadOrWritten) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vz_access_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "settings.ini").string(), missing = (folder / "new.ini").string(),
                    fifo = (folder / "settings.fifo").string(), waitingFifo = (folder / "read.fifo").string();
  std::ofstream(file) << "[Sender]\n";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(waitingFifo.c_str(), 0600), 0);
  const int reader = open(waitingFifo.c_str(), O_RDONLY | O_NONBLOCK);  // a reader at the other end
  ASSERT_GE(reader, 0);

  const struct {
    const char* name;
    std::string path;
    bool readable, writable;
  } cases[] = {
      {"regular file", file, true, true},         {"missing file", missing, false, true},
      {"FIFO", fifo, false, false},               {"FIFO with a reader", waitingFifo, false, false},
      {"folder", folder.string(), false, false},  {"device", "/dev/null", false, false},
      {"empty path", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engines::isReadableFile(c.path.c_str()), c.readable);
    EXPECT_EQ(engines::isWritableFile(c.path.c_str()), c.writable);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(missing));  // made by the check, as a save would
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  close(reader);
  std::filesystem::remove_all(folder);
}

}  // namespace
