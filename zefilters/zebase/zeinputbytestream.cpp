/*
 * Reads from a buffer the caller owns. Each read funnels into read, which either copies n bytes
 * and advances the position, or calls fail. fail zeroes the caller's destination and sets a flag
 * that only setBuffer clears. The single-value readers decode little-endian bytes, and the array
 * readers copy raw memory.
 */
#include "zeinputbytestream.h"

#include <bit>
#include <cstring>

#include "zebyteorder.h"

// The array readers copy bytes straight into short, int and int64 arrays, which is only
// little-endian on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the array forms copy memory as it is");

void zeInputByteStream::setBuffer(const void* data, uint32_t size) {
  _array = static_cast<const unsigned char*>(data);
  // Null data gives size 0, so every later read of one byte or more fails.
  _size = data == nullptr ? 0 : size;
  _index = 0;
  _failed = false;
}

bool zeInputByteStream::fail(void* out, uint64_t n) {
  // The destination is the caller's, n bytes long: zero exactly that much
  // (nothing for a request whose byte count does not even fit 32 bits).
  if (out != nullptr && n != 0) std::memset(out, 0, n);
  _failed = true;
  return false;
}

bool zeInputByteStream::read(void* out, uint32_t n) {
  if (n == 0) return true;
  // Because the position never passes the size, _size - _index cannot wrap. For example, with size
  // 10 and position 8, a 4-byte read fails because 4 > 2.
  if (_array == nullptr || n > _size - _index) return fail(out, n);
  std::memcpy(out, _array + _index, n);
  _index += n;
  return true;
}

bool zeInputByteStream::readByte(unsigned char* out) { return read(out, 1); }

bool zeInputByteStream::readShort(unsigned short* out) {
  unsigned char b[2];
  const bool ok = read(b, 2);
  *out = ze::getLE16(b);
  return ok;
}

bool zeInputByteStream::readInt(unsigned int* out) {
  unsigned char b[4];
  const bool ok = read(b, 4);
  *out = ze::getLE32(b);
  return ok;
}

bool zeInputByteStream::readInt(int* out) {
  unsigned int u = 0;
  const bool ok = readInt(&u);
  *out = static_cast<int>(u);
  return ok;
}

bool zeInputByteStream::readShort(short* out, uint32_t n) {
  // n * 2 would wrap in 32 bits: n = 0x80000000 would become a 0-byte read. Such a request fails
  // instead and zeroes nothing.
  if (n > UINT32_MAX / 2) return fail(out, 0);
  return read(out, n * 2);
}

bool zeInputByteStream::readInt(int* out, uint32_t n) {
  if (n > UINT32_MAX / 4) return fail(out, 0);
  return read(out, n * 4);
}

bool zeInputByteStream::readInt64(int64_t* out, uint32_t n) {
  if (n > UINT32_MAX / 8) return fail(out, 0);
  return read(out, n * 8);
}
