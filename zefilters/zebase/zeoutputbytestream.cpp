/*
 * Appends bytes to a buffer the stream owns. write grows the buffer in one step to a multiple of
 * 1024 and throws past 4 GiB. The typed writers encode little-endian or copy raw arrays. reset
 * reuses the buffer, and every kWindow resets zeRecentNeed may tell it to free the buffer when
 * recent messages needed far less.
 */
#include "zeoutputbytestream.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "zebyteorder.h"

static_assert(std::endian::native == std::endian::little, "the array forms copy memory as it is");

zeOutputByteStream::~zeOutputByteStream() { delete[] _buffer; }

void zeOutputByteStream::reset() {
  // The length of the message just finished is its need. Freeing also zeroes the length, and the
  // next write grows the buffer anew.
  if (_need.note(_length, _capacity)) release();
  _length = 0;
}

void zeOutputByteStream::release() {
  delete[] _buffer;
  _buffer = nullptr;
  _capacity = 0;
  _length = 0;
}

void zeOutputByteStream::getBuffer(const char** data, uint32_t* length) const {
  *data = _buffer;
  *length = _length;
}

void zeOutputByteStream::write(const void* p, uint32_t n) {
  if (n == 0) return;
  const uint64_t need = uint64_t{_length} + n;
  if (need > _capacity) {
    // The new capacity rounds the need up to a multiple of 1024. For example, a length of 1000
    // plus 100 bytes needs 1100, which gives 2048.
    const uint64_t capacity = (need + kGrowBy - 1) / kGrowBy * kGrowBy;
    // The throw comes before any allocation, so the buffer and length stay as they were.
    if (capacity > UINT32_MAX) throw std::length_error("zeOutputByteStream: more than 4 GiB");
    char* fresh = new char[capacity];
    // The buffer is still null before the first growth, so the copy is skipped when nothing has
    // been written.
    if (_length != 0) std::memcpy(fresh, _buffer, _length);
    delete[] _buffer;
    _buffer = fresh;
    _capacity = static_cast<uint32_t>(capacity);
  }
  std::memcpy(_buffer + _length, p, n);
  _length += n;
}

void zeOutputByteStream::writeByte(int v) {
  const auto b = static_cast<unsigned char>(v);
  write(&b, 1);
}

void zeOutputByteStream::writeShort(int v) {
  unsigned char b[2];
  ze::putLE16(b, static_cast<uint16_t>(v));
  write(b, 2);
}

void zeOutputByteStream::writeInt(int v) {
  unsigned char b[4];
  ze::putLE32(b, static_cast<uint32_t>(v));
  write(b, 4);
}

void zeOutputByteStream::writeShort(const short* p, uint32_t n) {
  // n * 2 must fit 32 bits, or write would receive a wrapped, smaller count.
  if (n > UINT32_MAX / 2) throw std::length_error("zeOutputByteStream: more than 4 GiB");
  write(p, n * 2);
}

void zeOutputByteStream::writeInt(const int* p, uint32_t n) {
  if (n > UINT32_MAX / 4) throw std::length_error("zeOutputByteStream: more than 4 GiB");
  write(p, n * 4);
}

void zeOutputByteStream::writeInt64(const int64_t* p, uint32_t n) {
  if (n > UINT32_MAX / 8) throw std::length_error("zeOutputByteStream: more than 4 GiB");
  write(p, n * 8);
}
