#include "settings_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "durable_file.h"
#include "koIniFile.h"
#include "text_lines.h"

namespace engines {

namespace {

// Opens without waiting (a FIFO without its other end would block) and
// keeps only a regular file; errno says why not.
bool opensAsRegularFile(const koString& path, int flags) {
  if (path.isEmpty()) {
    errno = ENOENT;
    return false;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) errno = EINVAL;
  return regular;
}

// A folder this process can make a file in; errno says why not.
bool isWritableFolder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

bool isReadableFile(const koString& path) { return opensAsRegularFile(path, O_RDONLY); }

bool isWritableFile(const koString& path) {
  if (opensAsRegularFile(path, O_WRONLY)) {
    std::string content;
    if (platform::settings::readSettingsFile(path.c_str(), content) != platform::settings::ReadResult::Ok)
      return false;
    if (platform::settings::notText(content) != nullptr) {
      errno = EILSEQ;
      return false;
    }
  } else if (errno != ENOENT || path.isEmpty()) {
    return false;
  }
  // A save makes the file the links lead to, or replaces it, in its folder.
  const std::optional<std::filesystem::path> file = platform::settings::followLinks(path.c_str());
  if (!file) return false;
  const std::filesystem::path folder = file->parent_path();
  return isWritableFolder(folder.empty() ? std::filesystem::path(".") : folder);
}

bool writeSettings(const koString& path, const char* section, const SettingsEntries& entries) {
  koIniFile::Batch file{koIniFile(path)};
  bool stored = true;
  for (const SettingsEntry& entry : entries) stored = file.writeString(section, entry.key, entry.value) && stored;
  if (!file.commit()) return false;
  if (!stored) errno = EINVAL;
  return stored;
}

}  // namespace engines
