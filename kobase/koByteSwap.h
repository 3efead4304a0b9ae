// Reverses the byte order of numbers, for code that reads or writes
// big-endian data. Floating-point values have their bit pattern reversed.
#pragma once

#include <cstring>
#include <type_traits>

class koByteSwap {
 public:
  template <typename T>
    requires(std::is_arithmetic_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8))
  static T swap(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
      unsigned char kept = bytes[i];
      bytes[i] = bytes[sizeof(T) - 1 - i];
      bytes[sizeof(T) - 1 - i] = kept;
    }
    T result;
    std::memcpy(&result, bytes, sizeof(T));
    return result;
  }
};
