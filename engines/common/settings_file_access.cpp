#include "settings_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "koIniFile.h"

namespace engines {

namespace {

// Opens without waiting (a FIFO without its other end would block) and
// keeps only a regular file.
bool opensAsRegularFile(const koString& path, int flags) {
  if (path.isEmpty()) return false;
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

}  // namespace

bool isReadableFile(const koString& path) { return opensAsRegularFile(path, O_RDONLY); }

bool isWritableFile(const koString& path) { return opensAsRegularFile(path, O_WRONLY | O_APPEND | O_CREAT); }

bool writeSettings(const koString& path, const char* section, const SettingsEntries& entries) {
  koIniFile::Batch file{koIniFile(path)};
  bool ok = true;
  for (const SettingsEntry& entry : entries) ok = file.writeString(section, entry.key, entry.value) && ok;
  return file.commit() && ok;
}

}  // namespace engines
