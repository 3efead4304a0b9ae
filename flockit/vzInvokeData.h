// vzInvokeData: the packed arguments or result of one remote invocation.
//
// Values are written one after the other in host (little-endian) byte order, without
// tags: bool and byte 1 byte, short 2, int and float 4, arrays element by element,
// a string as a 32-bit length and its bytes. Both sides know the layout from the
// operation's name. A read that does not fit in what remains reads nothing, gives
// zeros and leaves the position.
#pragma once

#include <cstdint>

#include "flockit_export.h"
#include "koString.h"

class FLOCKIT_API vzInvokeData {
 public:
  vzInvokeData() = default;
  // The copy has its own storage and reads from the start.
  vzInvokeData(const vzInvokeData& other);
  vzInvokeData& operator=(const vzInvokeData& other);
  virtual ~vzInvokeData();

  // Length and read position 0; the storage stays for reuse.
  void reset() {
    _length = 0;
    _position = 0;
  }

  void writeBool(bool v) {
    const unsigned char b = v ? 1 : 0;
    _write(&b, 1);
  }
  void writeByte(unsigned char v) { _write(&v, 1); }
  void writeShort(short v) { _write(&v, 2); }
  void writeInt(int v) { _write(&v, 4); }
  void writeFloat(float v) { _write(&v, 4); }
  void writeBool(const bool* v, unsigned n);
  void writeByte(const unsigned char* v, unsigned n) { _write(v, n); }
  void writeShort(const short* v, unsigned n) { _write(v, 2ull * n); }
  void writeInt(const int* v, unsigned n) { _write(v, 4ull * n); }
  void writeFloat(const float* v, unsigned n) { _write(v, 4ull * n); }
  void writeString(const koString& text);

  bool readBool();
  unsigned char readByte();
  short readShort();
  int readInt();
  float readFloat();
  void readBool(bool* v, unsigned n);
  void readByte(unsigned char* v, unsigned n);
  void readShort(short* v, unsigned n);
  void readInt(int* v, unsigned n);
  void readFloat(float* v, unsigned n);
  // The text of the next length-prefixed string, ending at its first zero byte if it
  // has one; empty when the bytes are missing.
  koString readString();

  // Raw bytes (the stubs' 3-byte colours). False and nothing done for 0 bytes or,
  // when reading, for fewer bytes than asked.
  bool _write(const void* bytes, uint64_t n);
  bool _read(void* destination, uint64_t n);

  const unsigned char* getData() const { return _storage; }
  unsigned char* getData() { return _storage; }
  uint32_t getDataLength() const { return _length; }
  uint32_t getCapacity() const { return _capacity; }
  uint32_t getReadPosition() const { return _position; }

  // Length n, position 0; contents undefined until filled through getData.
  void setDataLength(uint32_t n);

 private:
  // Capacity at least n, in multiples of 128; keep says whether the bytes survive.
  void reserve(uint64_t n, bool keep);

  unsigned char* _storage = nullptr;  // null until something is stored
  uint32_t _capacity = 0;             // multiple of 128
  uint32_t _length = 0;               // bytes written
  uint32_t _position = 0;             // next byte to read, 0 to _length
};
