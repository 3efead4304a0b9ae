// Test stand-in for the packed argument buffer of the remote-invocation
// channel, used only while that channel's library is not part of the build.
#pragma once

#include <cstring>
#include <vector>

#include "koString.h"

// A byte vector written only at its end and read through a cursor; a short read takes nothing and
// leaves the cursor where it was.
class vzInvokeData {
 public:
  vzInvokeData() = default;
  // A copy starts with its cursor at zero, so it reads from the first byte.
  vzInvokeData(const vzInvokeData& other) : _bytes(other._bytes) {}
  vzInvokeData& operator=(const vzInvokeData& other) {
    if (this != &other) {
      _bytes = other._bytes;
      _position = 0;
    }
    return *this;
  }
  virtual ~vzInvokeData() = default;

  void reset() {
    _bytes.clear();
    _position = 0;
  }
  void writeBool(bool value) { writeByte(value ? 1 : 0); }
  void writeByte(unsigned char value) { _write(&value, 1); }
  // An int goes as its four in-memory bytes, so the layout follows the host's byte order.
  void writeInt(int value) { _write(&value, 4); }
  void writeByte(const unsigned char* values, unsigned n) { _write(values, n); }
  void writeInt(const int* values, unsigned n) { _write(values, 4 * n); }
  void writeString(const koString& text) {
    const unsigned length = text.length();
    writeInt(static_cast<int>(length));
    _write(text.c_str(), length);
  }
  bool readBool() { return readByte() != 0; }
  unsigned char readByte() {
    unsigned char value = 0;
    _read(&value, 1);
    return value;
  }
  int readInt() {
    int value = 0;
    _read(&value, 4);
    return value;
  }
  void readByte(unsigned char* values, unsigned n) {
    if (!_read(values, n)) std::memset(values, 0, n);
  }
  void readInt(int* values, unsigned n) {
    if (!_read(values, 4 * n)) std::memset(values, 0, 4 * n);
  }
  koString readString() {
    unsigned length = 0;
    // The four length bytes stay consumed even when a zero or too long length makes it return an
    // empty string; bytes 2,0,0,0,'h','i' give "hi" on a little-endian host, with the cursor at 6.
    if (!_read(&length, 4) || length == 0 || length > _bytes.size() - _position) return koString();
    std::vector<char> text(_bytes.begin() + _position, _bytes.begin() + _position + length);
    text.push_back(0);
    _position += length;
    return koString(text.data());
  }

 protected:
  friend class vzRemoteObject;
  const unsigned char* getData() const { return _bytes.data(); }
  unsigned getDataLength() const { return static_cast<unsigned>(_bytes.size()); }

 private:
  bool _write(const void* bytes, unsigned n) {
    // Writing zero bytes adds nothing, so an empty string leaves only its length of zero.
    if (n == 0) return false;
    const auto* first = static_cast<const unsigned char*>(bytes);
    _bytes.insert(_bytes.end(), first, first + n);
    return true;
  }
  bool _read(void* destination, unsigned n) {
    // The cursor never passes the size, so the subtraction cannot wrap.
    if (n == 0 || n > _bytes.size() - _position) return false;
    std::memcpy(destination, _bytes.data() + _position, n);
    _position += n;
    return true;
  }

  std::vector<unsigned char> _bytes;
  unsigned _position = 0;
};
