// zePageBuffer: a buffer that holds no memory once it is not needed, for the
// large buffers of pictures. A large one (kLarge and up) is whole pages
// straight from the system: they go back the moment the buffer is freed
// (never kept in the heap's arenas), and release gives them back while
// keeping the buffer, which then reads as zeros. A smaller one comes from the
// heap, as any small block does.
#pragma once

#include <cstddef>
#include <cstdint>

class zePageBuffer {
 public:
  // Buffers from this size up are large: worth their own pages, and worth
  // giving back when idle.
  static constexpr size_t kLarge = size_t{16} << 20;

  zePageBuffer() = default;
  explicit zePageBuffer(size_t bytes) { allocate(bytes); }
  zePageBuffer(zePageBuffer&& other) noexcept;
  zePageBuffer& operator=(zePageBuffer&& other) noexcept;
  zePageBuffer(const zePageBuffer&) = delete;
  zePageBuffer& operator=(const zePageBuffer&) = delete;
  ~zePageBuffer() { free(); }

  // A new buffer of at least `bytes` (zero pages); false, and none, when the
  // system has no room. The old contents go.
  bool allocate(size_t bytes);
  void free();
  // Gives the pages back to the system; the buffer stays, reading as zeros.
  void release();

  uint8_t* data() const { return _data; }
  size_t size() const { return _size; }
  explicit operator bool() const { return _data != nullptr; }

  // Gives back the whole pages inside [p, p + bytes) of any memory.
  static void releasePages(void* p, size_t bytes);

 private:
  uint8_t* _data = nullptr;
  size_t _size = 0;
};
