/*
 * Opens a path read-only, keeps it only when it is a regular file, and wraps the descriptor, its
 * size at open time and the path in a shared MediaFile whose destructor closes the descriptor.
 */
#include "media_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::sysfilters {

std::shared_ptr<MediaFile> MediaFile::openLocal(const std::string& path, Error* error) {
  auto fail = [error](Error e) {
    if (error) *error = e;
    return std::shared_ptr<MediaFile>();
  };
  // An embedded NUL would make c_str() name a shorter path than the one checked here.
  if (path.empty() || path.find('\0') != std::string::npos) return fail(Error::NotFound);
  // Non-blocking, so a FIFO without a writer cannot hold the caller up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? Error::NotFound : Error::Unreadable);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(Error::NotRegularFile);
  }
  if (error) *error = Error::None;
  return std::shared_ptr<MediaFile>(new MediaFile(fd, static_cast<long long>(st.st_size), path));
}

MediaFile::~MediaFile() { ::close(_fd); }

}  // namespace platform::sysfilters
