// A stream over bytes in memory; grows as it is written.
#pragma once

#include <cstdint>
#include <vector>

#include "com_object.h"
#include "stream.h"

namespace platform::com {

class MemoryStream final : public ComObject<IStream> {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}

  // A new stream with one reference (adopt it, e.g. with ComPtr::attach).
  static MemoryStream* create(std::vector<std::uint8_t> bytes = {});

  HRESULT Read(void* pv, ULONG cb, ULONG* read) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* written) override;
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
  HRESULT SetSize(ULARGE_INTEGER size) override;

  // Not guarded: the caller serialises calls on one stream.
  const std::vector<std::uint8_t>& bytes() const { return _bytes; }
  std::uint64_t position() const { return _position; }

 private:
  std::vector<std::uint8_t> _bytes;
  std::uint64_t _position = 0;  // may lie past the end; a write there fills with zeros
};

}  // namespace platform::com
