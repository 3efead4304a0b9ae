// zeOutputByteStream: appends little-endian values to a buffer it owns.
#pragma once

#include <cstdint>

#include "zerecentneed.h"

class zeOutputByteStream {
 public:
  zeOutputByteStream() = default;
  zeOutputByteStream(const zeOutputByteStream&) = delete;
  zeOutputByteStream& operator=(const zeOutputByteStream&) = delete;
  virtual ~zeOutputByteStream();

  // Length 0; the buffer is kept for reuse while the recent uses need it
  // (zerecentneed.h): once they need far less, it is freed and grows anew.
  void reset();
  // Length 0 and no buffer: what the last messages took goes back.
  void release();
  // The written bytes, valid until the next write, reset or destruction.
  void getBuffer(const char** data, uint32_t* length) const;
  uint32_t getCapacity() const { return _capacity; }

  void writeByte(int v);
  void writeShort(int v);
  void writeInt(int v);
  void writeBytes(const void* p, uint32_t n) { write(p, n); }
  void writeShort(const short* p, uint32_t n);
  void writeInt(const int* p, uint32_t n);
  void writeInt64(const int64_t* p, uint32_t n);

  // Core append. The capacity grows in one step to the next multiple of 1024 that
  // holds the data; a stream that would pass 4 GiB throws std::length_error.
  void write(const void* p, uint32_t n);

 private:
  static constexpr uint32_t kGrowBy = 1024;
  uint32_t _length = 0;
  char* _buffer = nullptr;
  uint32_t _capacity = 0;
  zeRecentNeed _need;
};
