// A stream over a file.
#pragma once

#include <filesystem>

#include "com_object.h"
#include "stream.h"

namespace platform::com {

class FileStream final : public ComObject<IStream> {
 public:
  enum class ModeEnum { Read, Create, ReadWrite };  // Create truncates or makes the file

  // Opens `path`; the stream carries one reference. STG_E_FILENOTFOUND,
  // STG_E_ACCESSDENIED or E_FAIL when it cannot be opened.
  static HRESULT open(const std::filesystem::path& path, ModeEnum mode, IStream** stream);

  HRESULT Read(void* pv, ULONG cb, ULONG* read) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT SetSize(ULARGE_INTEGER size) override;

 private:
  explicit FileStream(int fd) : _fd(fd) {}
  ~FileStream() override;

  int _fd;  // owned
};

}  // namespace platform::com
