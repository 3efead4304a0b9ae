// Little-endian field reading and writing on streams, for saved settings.
// Every read asks for exactly the field's width: a stream that ends first
// gives STG_E_READFAULT (saved settings are outside input), a failing stream
// its own error.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "guid.h"
#include "stream.h"

namespace platform::com {

// Reads exactly `size` bytes.
HRESULT readBytes(IStream* stream, void* data, ULONG size);
HRESULT writeBytes(IStream* stream, const void* data, ULONG size);

template <class T>
concept StreamField = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// A field of T's width; bool is one byte (any non-zero reads as true).
template <StreamField T>
HRESULT readLE(IStream* stream, T* value) {
  std::uint8_t b[sizeof(T)];
  const HRESULT hr = readBytes(stream, b, sizeof b);
  if (FAILED(hr)) return hr;
  if constexpr (std::is_same_v<T, bool>) {
    *value = b[0] != 0;
  } else {
    using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
              std::conditional_t<sizeof(T) == 2, std::uint16_t,
              std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(U{b[i]} << (8 * i));
    std::memcpy(value, &u, sizeof(T));
  }
  return S_OK;
}

template <StreamField T>
HRESULT writeLE(IStream* stream, T value) {
  std::uint8_t b[sizeof(T)];
  if constexpr (std::is_same_v<T, bool>) {
    b[0] = value ? 1 : 0;
  } else {
    using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
              std::conditional_t<sizeof(T) == 2, std::uint16_t,
              std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    U u;
    std::memcpy(&u, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  return writeBytes(stream, b, sizeof b);
}

// A GUID in its 16-byte form.
HRESULT readGuid(IStream* stream, GUID* value);
HRESULT writeGuid(IStream* stream, const GUID& value);

// Saved fields in a fixed order, each little-endian and of fixed width, as a
// filter writes and reads its settings. The first failure sticks: later
// fields are skipped and result() gives it.
class FieldStream {
 public:
  explicit FieldStream(IStream* stream) : _stream(stream) {}

  template <StreamField T>
  FieldStream& put(T value) {
    if (SUCCEEDED(_hr)) _hr = writeLE(_stream, value);
    return *this;
  }
  template <StreamField T>
  FieldStream& get(T* value) {
    if (SUCCEEDED(_hr)) _hr = readLE(_stream, value);
    return *this;
  }
  FieldStream& putBytes(const void* data, ULONG size) {
    if (SUCCEEDED(_hr) && size > 0) _hr = writeBytes(_stream, data, size);
    return *this;
  }
  FieldStream& getBytes(void* data, ULONG size) {
    if (SUCCEEDED(_hr) && size > 0) _hr = readBytes(_stream, data, size);
    return *this;
  }
  // A length or count field: more than `limit` fails with E_FAIL (saved
  // settings are outside input).
  FieldStream& getLength(std::uint32_t* value, std::uint32_t limit) {
    get(value);
    if (SUCCEEDED(_hr) && *value > limit) _hr = E_FAIL;
    return *this;
  }

  HRESULT result() const { return _hr; }

 private:
  IStream* _stream;
  HRESULT _hr = S_OK;
};

}  // namespace platform::com
