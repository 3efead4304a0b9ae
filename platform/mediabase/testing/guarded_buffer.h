// Buffers that show an access past their ends without a memory checker:
// the libraries that convert pictures (libswscale, libavcodec) run outside
// the sanitizers' sight.
//
// A target carries bytes of a known value on both sides: writes past either
// end change them. A source ends on the last byte of a page that is followed
// by an inaccessible one and, once sealed, is read-only: a read past its end
// or a write into it faults at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::mediabase::testing {

class GuardedBuffer {
 public:
  enum class Kind { Target, Source };
  // Bytes of the known value on each side of a target.
  static constexpr std::size_t kGuard = 256;
  static constexpr std::uint8_t kGuardValue = 0xA5;

  // A buffer of `size` bytes, and room for `capacity` (resize).
  GuardedBuffer(std::size_t size, Kind kind, std::size_t capacity = 0);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  std::uint8_t* data() { return _data; }
  const std::uint8_t* data() const { return _data; }
  std::size_t size() const { return _size; }

  // Makes the buffer `size` bytes (at most the capacity), ending where it
  // did, with its guards written anew; a source takes writes again until
  // sealed. Pages used before stay mapped: a sweep of sizes reuses one.
  void resize(std::size_t size);
  // A source: no more writes from here on.
  void seal();
  // A target: how many guard bytes changed before and after the buffer.
  std::size_t touchedBefore() const;
  std::size_t touchedAfter() const;
  bool intact() const { return touchedBefore() == 0 && touchedAfter() == 0; }

 private:
  std::uint8_t* _mapping = nullptr;  // inaccessible page, the pages used, inaccessible page
  std::size_t _mappingSize = 0;
  std::uint8_t* _begin = nullptr;  // the pages used
  std::uint8_t* _end = nullptr;
  std::uint8_t* _sealed = nullptr;  // the first page made read-only; null while none is
  std::uint8_t* _data = nullptr;
  std::size_t _size = 0;
  Kind _kind;
};

}  // namespace platform::mediabase::testing
