#include "durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

namespace platform::settings {
namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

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

// The file a link at `file` names, through every link on the way; `file`
// itself when it is no link (or does not exist). Nothing for a loop.
std::optional<fs::path> followLinks(fs::path file) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(file.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return std::nullopt;
    const fs::path next(std::string_view(target, static_cast<size_t>(n)));
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
  return std::nullopt;
}

}  // namespace

bool replaceFile(const fs::path& given, std::string_view content, mode_t mode) {
  const std::optional<fs::path> file = followLinks(given);
  if (!file) return false;
  fs::path temporary = *file;
  temporary += ".tmp";
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::stat(file->c_str(), &info) != 0 || ::fchmod(fd, info.st_mode & 07777) == 0;
  ok = ok && writeAll(fd, content) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), file->c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolder(*file);  // the new file is in place; a folder that cannot sync changes nothing now
  return true;
}

}  // namespace platform::settings
