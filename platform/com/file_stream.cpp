/*
 * Implements FileStream, an IStream over a POSIX file descriptor. open maps the mode to open(2)
 * flags and hands back a stream holding one reference, and the destructor closes the descriptor.
 * Read and Write loop until the whole count is moved, retrying on EINTR. fromErrno maps errno
 * values to storage error codes, with a fallback chosen by each caller.
 */
#include "file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "log.h"

namespace platform::com {
namespace {
// `otherwise` covers every errno not listed, so EIO from a read gives STG_E_READFAULT.
HRESULT fromErrno(int error, HRESULT otherwise) {
  switch (error) {
    case ENOENT: return STG_E_FILENOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS: return STG_E_ACCESSDENIED;
    case ENOSPC:
    case EFBIG: return STG_E_MEDIUMFULL;
    default: return otherwise;
  }
}
}  // namespace

HRESULT FileStream::open(const std::filesystem::path& path, ModeEnum mode, IStream** stream) {
  if (stream == nullptr) return E_POINTER;
  *stream = nullptr;
  int flags = O_CLOEXEC;
  switch (mode) {
    case ModeEnum::Read: flags |= O_RDONLY; break;
    case ModeEnum::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case ModeEnum::ReadWrite: flags |= O_RDWR; break;
  }
  // The mode 0666 applies only when Create makes a new file, and the process umask then narrows
  // it.
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return fromErrno(errno, E_FAIL);
  FileStream* file = nullptr;
  try {
    file = new FileStream(fd);
  } catch (...) {
    platform::log::caught("FileStream::open");
    ::close(fd);
    return E_OUTOFMEMORY;
  }
  file->AddRef();
  *stream = file;
  return S_OK;
}

FileStream::~FileStream() { ::close(_fd); }

HRESULT FileStream::Read(void* pv, ULONG cb, ULONG* read) {
  if (read) *read = 0;
  if (pv == nullptr && cb > 0) return STG_E_INVALIDPOINTER;
  ULONG done = 0;
  while (done < cb) {
    const ssize_t n = ::read(_fd, static_cast<char*>(pv) + done, cb - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fromErrno(errno, STG_E_READFAULT);
    // 0 bytes means end of file, and the short count is returned with S_FALSE: asking for 100
    // bytes with 40 left gives read 40 and S_FALSE.
    if (n == 0) break;
    done += static_cast<ULONG>(n);
  }
  if (read) *read = done;
  return done == cb ? S_OK : S_FALSE;
}

HRESULT FileStream::Write(const void* pv, ULONG cb, ULONG* written) {
  if (written) *written = 0;
  if (pv == nullptr && cb > 0) return STG_E_INVALIDPOINTER;
  ULONG done = 0;
  while (done < cb) {
    const ssize_t n = ::write(_fd, static_cast<const char*>(pv) + done, cb - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that moves 0 bytes is treated as failure so the loop cannot spin; written keeps the
    // count already done.
    if (n <= 0) return fromErrno(errno, STG_E_WRITEFAULT);
    done += static_cast<ULONG>(n);
    if (written) *written = done;
  }
  return S_OK;
}

HRESULT FileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  int whence = SEEK_SET;
  switch (origin) {
    case STREAM_SEEK_SET: whence = SEEK_SET; break;
    case STREAM_SEEK_CUR: whence = SEEK_CUR; break;
    case STREAM_SEEK_END: whence = SEEK_END; break;
    default: return STG_E_INVALIDFUNCTION;
  }
  const off_t position = ::lseek(_fd, static_cast<off_t>(move.QuadPart), whence);
  // A failed lseek, such as one that would give a negative position, is reported as
  // STG_E_INVALIDFUNCTION.
  if (position < 0) return STG_E_INVALIDFUNCTION;
  if (newPosition) newPosition->QuadPart = static_cast<std::uint64_t>(position);
  return S_OK;
}

HRESULT FileStream::SetSize(ULARGE_INTEGER size) {
  if (::ftruncate(_fd, static_cast<off_t>(size.QuadPart)) != 0) return fromErrno(errno, STG_E_WRITEFAULT);
  return S_OK;
}

}  // namespace platform::com
