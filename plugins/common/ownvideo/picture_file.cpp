/*
 * readPictureFile opens the path without blocking and uses fstat on the open descriptor to require
 * a regular file no larger than the BMP size limit. It then reads the whole file and hands the
 * bytes to decodeBmp. Each failure returns nullopt and, when error is given, a reason that names
 * the path.
 */
#include "picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "bmp_file.h"

namespace {

std::optional<platform::text::Bitmap> fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return std::nullopt;
}

// Closes the descriptor on every return after a successful open, including the decode failure.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

}  // namespace

std::optional<platform::text::Bitmap> readPictureFile(const std::string& path, std::string* error) {
  if (path.empty()) return fail(error, "no picture file given");
  // Non-blocking, so that opening a pipe cannot wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(error, "cannot open " + path + ": " + std::strerror(errno));
  FileCloser closer{fd};
  struct stat st{};
  // fstat on the descriptor itself, so the file checked is the very file that is read.
  if (::fstat(fd, &st) != 0) return fail(error, "cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(error, path + " is not a regular file");
  if (static_cast<std::uintmax_t>(st.st_size) > platform::text::kMaxBmpFileSize)
    return fail(error, path + " is too large");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  // read can return fewer bytes than asked, so the loop continues until the size from fstat is
  // reached; EINTR is retried.
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(error, "cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;  // the file shrank: decode what there is
    done += static_cast<std::size_t>(n);
  }
  // Trims the buffer to the bytes actually read, in case the file shrank.
  bytes.resize(done);
  std::string why;
  auto bitmap = platform::text::decodeBmp(bytes, &why);
  if (!bitmap) return fail(error, why + " (" + path + ")");
  return bitmap;
}
