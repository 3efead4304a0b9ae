/*
 * Implements the in-memory stream as a byte vector plus a position that Read, Write and Seek move
 * and SetSize leaves alone. Write grows the vector to cover the position plus the count, so a
 * position sought past the end leaves a zero-filled gap. Read copies only what lies before the
 * end. Growth is capped at half of size_t's range, and an allocation failure becomes
 * STG_E_MEDIUMFULL.
 */
#include "memory_stream.h"

#include <cstring>
#include <limits>

#include "log.h"

namespace platform::com {

MemoryStream* MemoryStream::create(std::vector<std::uint8_t> bytes) {
  auto* stream = new MemoryStream(std::move(bytes));
  stream->AddRef();
  return stream;
}

HRESULT MemoryStream::Read(void* pv, ULONG cb, ULONG* read) {
  if (read) *read = 0;
  if (pv == nullptr && cb > 0) return STG_E_INVALIDPOINTER;
  // Available is zero when the position lies past the end (for example size 10, position 14), so
  // the read copies nothing and answers S_FALSE for any cb above zero.
  const std::uint64_t available = _position < _bytes.size() ? _bytes.size() - _position : 0;
  const ULONG n = static_cast<ULONG>(std::min<std::uint64_t>(cb, available));
  if (n > 0) std::memcpy(pv, _bytes.data() + _position, n);
  _position += n;
  if (read) *read = n;
  // A request for zero bytes answers S_OK.
  return n == cb ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* pv, ULONG cb, ULONG* written) {
  if (written) *written = 0;
  if (pv == nullptr && cb > 0) return STG_E_INVALIDPOINTER;
  const std::uint64_t end = _position + cb;
  // Refusing ends above half of size_t's range also guarantees that the 64-bit end fits size_t in
  // the resize below.
  if (end > std::numeric_limits<std::size_t>::max() / 2) return STG_E_MEDIUMFULL;
  try {
    if (end > _bytes.size()) _bytes.resize(end);
  } catch (...) {
    platform::log::caught("MemoryStream::Write");
    return STG_E_MEDIUMFULL;
  }
  if (cb > 0) std::memcpy(_bytes.data() + _position, pv, cb);
  // The position always ends right after the bytes just written, even when it started past the old
  // end.
  _position = end;
  if (written) *written = cb;
  return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
  std::int64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(_position); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(_bytes.size()); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
  _position = static_cast<std::uint64_t>(target);
  if (newPosition) newPosition->QuadPart = _position;
  return S_OK;
}

// The position is not clamped, so after a cut it may lie past the new end.
HRESULT MemoryStream::SetSize(ULARGE_INTEGER size) {
  if (size.QuadPart > std::numeric_limits<std::size_t>::max() / 2) return STG_E_MEDIUMFULL;
  try {
    _bytes.resize(size.QuadPart);
  } catch (...) {
    platform::log::caught("MemoryStream::SetSize");
    return STG_E_MEDIUMFULL;
  }
  return S_OK;
}

}  // namespace platform::com
