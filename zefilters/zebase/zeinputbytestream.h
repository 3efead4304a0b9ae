// zeInputByteStream: reads little-endian values from a buffer its caller owns.
//
// A read that does not fit in what remains reads nothing, gives zeros, leaves the
// position where it was and sets the failure flag, which stays set until the next
// setBuffer. So a decoder may read a whole record and test failed() once.
#pragma once

#include <cstdint>

class zeInputByteStream {
 public:
  zeInputByteStream() = default;
  virtual ~zeInputByteStream() = default;

  // Reads from data, size bytes, from position 0; clears the failure flag.
  void setBuffer(const void* data, uint32_t size);

  bool readByte(unsigned char* out);
  bool readShort(unsigned short* out);
  bool readInt(int* out);
  bool readInt(unsigned int* out);
  bool readBytes(void* out, uint32_t n) { return read(out, n); }
  bool readShort(short* out, uint32_t n);
  bool readInt(int* out, uint32_t n);
  bool readInt64(int64_t* out, uint32_t n);

  // Core read: true when n bytes were copied.
  bool read(void* out, uint32_t n);

  bool failed() const { return _failed; }
  uint32_t getPosition() const { return _index; }
  uint32_t getRemaining() const { return _size - _index; }

 private:
  bool fail(void* out, uint64_t n);

  const unsigned char* _array = nullptr;
  uint32_t _size = 0;
  uint32_t _index = 0;
  bool _failed = false;
};
