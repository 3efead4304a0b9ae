#include "durable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

namespace platform::settings {
namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

// Whether the process's file size limit takes a file of `size` bytes; EFBIG
// where it does not. A write past the limit raises SIGXFSZ, which ends a
// process that keeps its default (our programs ignore it, a host of the
// library may not), so no such write is begun.
bool fitsSizeLimit(size_t size) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur)
    return true;
  errno = EFBIG;
  return false;
}

bool writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The rename lives in the folder's entries: syncing the folder makes it last.
bool syncFolder(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

ReadResult readSettingsFile(const fs::path& file, std::string& content) {
  content.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Refused;
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0)
    error = errno;
  else if (S_ISDIR(info.st_mode))
    error = EISDIR;
  else if (!S_ISREG(info.st_mode))
    error = EINVAL;
  else if (info.st_size > kSettingsFileLimit)
    error = EFBIG;
  char buffer[8192];
  while (error == 0) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    // A file that grows past the limit while it is read is refused as well.
    if (content.size() + static_cast<size_t>(got) > static_cast<size_t>(kSettingsFileLimit)) {
      error = EFBIG;
      break;
    }
    content.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  if (error != 0) {
    content.clear();
    errno = error;
    return ReadResult::Refused;
  }
  // Byte-order marks are no part of the first line: skipped, however many
  // (a file that went through two editors may carry two), so that every
  // reader and writer sees the first section.
  size_t marks = 0;
  while (std::string_view(content).substr(marks).starts_with("\xEF\xBB\xBF")) marks += 3;
  content.erase(0, marks);
  return ReadResult::Ok;
}

std::optional<fs::path> followLinks(const fs::path& given) {
  fs::path file = given;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(file.c_str(), target, sizeof target);
    if (n < 0) return std::nullopt;
    if (n == 0 || static_cast<size_t>(n) >= sizeof target) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    const fs::path next(std::string_view(target, static_cast<size_t>(n)));
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
  errno = ELOOP;
  return std::nullopt;
}

FileLock::FileLock(const fs::path& file, mode_t mode) {
  const std::optional<fs::path> target = followLinks(file);
  if (!target) return;
  _file = *target;
  _lock = _file;
  _lock += ".lock";
  for (;;) {
    _fd = ::open(_lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (_fd < 0) return;
    while (::flock(_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        const int error = errno;
        ::close(_fd);
        _fd = -1;
        errno = error;
        return;
      }
    }
    // The holder before may have removed the file as it let go: only the
    // one at the name serialises the writers.
    struct stat held {}, named {};
    if (::fstat(_fd, &held) != 0 || ::stat(_lock.c_str(), &named) != 0) {
      if (errno != ENOENT) return;  // held: nothing shows it was removed
    } else if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return;
    }
    ::close(_fd);
  }
}

FileLock::~FileLock() {
  if (_fd < 0) return;
  ::unlink(_lock.c_str());  // while held: a writer waiting on it then takes a new one
  ::close(_fd);             // closing releases the lock
}

bool replaceFile(const fs::path& given, std::string_view content, mode_t mode) {
  const std::optional<fs::path> file = followLinks(given);
  if (!file) return false;
  fs::path temporary = *file;
  temporary += ".tmp";
  if (!fitsSizeLimit(content.size())) return false;
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::stat(file->c_str(), &info) != 0 || ::fchmod(fd, info.st_mode & 07777) == 0;
  ok = ok && writeAll(fd, content) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), file->c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
  }
  syncFolder(*file);  // the new file is in place; a folder that cannot sync changes nothing now
  return true;
}

}  // namespace platform::settings
