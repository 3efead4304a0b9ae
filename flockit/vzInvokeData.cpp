/*
 * Keeps a growable byte buffer with a data length and a separate read position: values are
 * appended in order and read back from the position. `_write` appends raw bytes after reserve
 * grows the storage in steps of 128. `_read` copies from the position and leaves it where it was
 * when too few bytes remain, so the typed reads return zeros. A string is stored as a four-byte
 * length followed by that many bytes with no zero. A copy gets its own storage and starts reading
 * at 0.
 */
#include "vzInvokeData.h"

#include <cstring>
#include <string>

namespace {

constexpr uint64_t kStep = 128;
// Largest length kept, so that a capacity rounded up to the step fits 32 bits.
constexpr uint64_t kMaxLength = 0xFFFFFFFFull - (kStep - 1);

// Example: `roundUp(1129)` is (1129 + 127) / 128 * 128 = 9 * 128 = 1152; a value that is already a
// multiple stays as it is.
uint64_t roundUp(uint64_t n) { return (n + kStep - 1) / kStep * kStep; }

}  // namespace

// Copying goes through assignment, which allocates only when the source holds more than this
// object's capacity.
vzInvokeData::vzInvokeData(const vzInvokeData& other) { *this = other; }

vzInvokeData& vzInvokeData::operator=(const vzInvokeData& other) {
  if (this == &other) return *this;
  // Storage that is large enough is reused, so capacity can exceed length. When it is too small
  // the old bytes are dropped without copying, since they are overwritten at once.
  if (other._length > _capacity) {
    delete[] _storage;
    _storage = nullptr;
    _capacity = 0;
    reserve(other._length, false);
  }
  // Skipped for an empty source, whose storage may be null.
  if (other._length > 0) std::memcpy(_storage, other._storage, other._length);
  _length = other._length;
  // A copy always reads from the start, whatever position the source had reached.
  _position = 0;
  return *this;
}

vzInvokeData::~vzInvokeData() { delete[] _storage; }

void vzInvokeData::reserve(uint64_t n, bool keep) {
  // Capacity never shrinks. With `keep`, the first `_length` bytes survive the move; setDataLength
  // passes false because its caller fills the block anew.
  if (n <= _capacity) return;
  const uint64_t capacity = roundUp(n);
  auto* storage = new unsigned char[capacity];
  if (keep && _length > 0) std::memcpy(storage, _storage, _length);
  delete[] _storage;
  _storage = storage;
  // Callers hold n to kMaxLength, so the rounded capacity fits 32 bits.
  _capacity = static_cast<uint32_t>(capacity);
}

bool vzInvokeData::_write(const void* bytes, uint64_t n) {
  // Subtracting avoids overflow in `_length + n`, which relies on `_length <= kMaxLength`. Null or
  // empty writes return false and append nothing.
  if (n == 0 || bytes == nullptr || n > kMaxLength - _length) return false;
  reserve(_length + n, true);
  std::memcpy(_storage + _length, bytes, n);
  _length += static_cast<uint32_t>(n);
  return true;
}

bool vzInvokeData::_read(void* destination, uint64_t n) {
  // Checked as a remainder so that `_position + n` cannot overflow. On failure nothing is copied
  // and the position is unchanged.
  if (_storage == nullptr || n == 0 || n > _length - _position) return false;
  std::memcpy(destination, _storage + _position, n);
  _position += static_cast<uint32_t>(n);
  return true;
}

void vzInvokeData::setDataLength(uint32_t n) {
  if (n > kMaxLength) n = static_cast<uint32_t>(kMaxLength);
  // Old bytes are not kept when this grows; the length is set to n whatever they contain.
  reserve(n, false);
  _length = n;
  _position = 0;
}

void vzInvokeData::writeBool(const bool* v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) writeBool(v[i]);
}

// An empty string still writes its four-byte length of 0.
void vzInvokeData::writeString(const koString& text) {
  const uint32_t n = text.length();
  writeInt(static_cast<int>(n));
  if (n > 0) _write(text.c_str(), n);
}

bool vzInvokeData::readBool() {
  unsigned char b = 0;
  _read(&b, 1);
  return b != 0;
}

unsigned char vzInvokeData::readByte() {
  unsigned char v = 0;
  _read(&v, 1);
  return v;
}

short vzInvokeData::readShort() {
  short v = 0;
  _read(&v, 2);
  return v;
}

int vzInvokeData::readInt() {
  // The value starts at 0, so a failed read returns 0; the other scalar reads do the same with
  // false and 0.0f.
  int v = 0;
  _read(&v, 4);
  return v;
}

float vzInvokeData::readFloat() {
  float v = 0.0f;
  _read(&v, 4);
  return v;
}

void vzInvokeData::readBool(bool* v, unsigned n) {
  if (n == 0) return;
  // All or nothing: when too few bytes remain, every element becomes false and the position stays.
  // Otherwise each nonzero byte reads as true.
  if (n > _length - _position) {
    for (unsigned i = 0; i < n; ++i) v[i] = false;
    return;
  }
  for (unsigned i = 0; i < n; ++i) v[i] = _storage[_position + i] != 0;
  _position += n;
}

void vzInvokeData::readByte(unsigned char* v, unsigned n) {
  // A failed read zeroes the whole array; n == 0 leaves it untouched.
  if (!_read(v, n) && n > 0) std::memset(v, 0, n);
}

void vzInvokeData::readShort(short* v, unsigned n) {
  // `2ull * n` is 64-bit, so a large n cannot wrap to a small byte count that passes the check.
  if (!_read(v, 2ull * n) && n > 0) std::memset(v, 0, 2ull * n);
}

void vzInvokeData::readInt(int* v, unsigned n) {
  if (!_read(v, 4ull * n) && n > 0) std::memset(v, 0, 4ull * n);
}

void vzInvokeData::readFloat(float* v, unsigned n) {
  if (!_read(v, 4ull * n) && n > 0) std::memset(v, 0, 4ull * n);
}

koString vzInvokeData::readString() {
  uint32_t n = 0;
  // A failed read of the length leaves the position unchanged. Otherwise the four length bytes are
  // consumed even when the text is empty or runs past the end.
  if (!_read(&n, 4) || n == 0 || n > _length - _position) return koString();
  const char* text = reinterpret_cast<const char*>(_storage + _position);
  // The position moves by the stated length even when the text ends at an earlier zero.
  _position += n;
  // `strnlen` stops at n, so the text never reads past its stated length.
  return koString(std::string(text, strnlen(text, n)).c_str());
}
