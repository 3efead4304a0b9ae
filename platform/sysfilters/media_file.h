// A local regular file opened for reading, shared by the demuxers that read
// it. File names may come from a remote caller: only an existing regular
// file is opened (no URL, device, FIFO, socket or folder), and nothing else
// ever sees the name (libavformat reads through our own I/O context).
#pragma once

#include <memory>
#include <string>

namespace platform::sysfilters {

class MediaFile {
 public:
  enum class Error { None, NotFound, NotRegularFile, Unreadable };

  // Opens `path`; null with the reason in `error` when it is refused.
  static std::shared_ptr<MediaFile> openLocal(const std::string& path, Error* error = nullptr);
  ~MediaFile();
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;

  int fd() const { return _fd; }
  long long size() const { return _size; }
  const std::string& path() const { return _path; }

 private:
  MediaFile(int fd, long long size, std::string path) : _fd(fd), _size(size), _path(std::move(path)) {}
  int _fd;          // read with pread only, so readers share it
  long long _size;  // at open time
  std::string _path;
};

}  // namespace platform::sysfilters
