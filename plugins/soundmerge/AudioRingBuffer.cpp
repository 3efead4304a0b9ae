/*
 * Keeps a fixed byte ring addressed two ways: wrapping 32-bit counters of all bytes written and
 * read, whose difference is the queued count, and storage offsets that advance modulo the capacity
 * on their own. write copies in and advances the write side. read first moves the read side past
 * any overwritten bytes, then copies out. resize and reset both empty the ring through restartAt.
 */
#include "AudioRingBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

AudioRingBuffer::AudioRingBuffer(uint32_t capacity) { resize(capacity); }

bool AudioRingBuffer::write(const uint8_t* source, uint32_t length, bool overwrite) {
  if (_capacity == 0 || length > _capacity) return false;
  // Widened to 64 bits so that queued + length cannot wrap, since after overwriting writes the
  // queued count can exceed the capacity.
  if (!overwrite && uint64_t{getQueued()} + length > _capacity) return false;
  copyIn(source, length);
  _writeAt = advance(_writeAt, length);
  _written += length;
  return true;
}

bool AudioRingBuffer::read(uint8_t* destination, uint32_t length) {
  if (_capacity == 0 || length > _capacity) return false;
  // Example with capacity 5 and counters starting at 0xFFFFFFFE: after writing 8 bytes, written is
  // 6 and queued is 8, so _read becomes 1 and reading resumes at _writeAt.
  if (getQueued() > _capacity) {
    // The oldest bytes were overwritten: the oldest kept one is the next to be written over.
    _read = _written - _capacity;
    _readAt = _writeAt;
  }
  if (getQueued() < length) return false;
  copyOut(destination, length);
  _readAt = advance(_readAt, length);
  _read += length;
  return true;
}

bool AudioRingBuffer::resize(uint32_t capacity) {
  // The same capacity with storage already present keeps the queued bytes.
  if (capacity == _capacity && (_data || capacity == 0)) return true;
  std::unique_ptr<uint8_t[]> data;
  if (capacity != 0) {
    // The trailing () zero-fills; nothrow yields null on failure, leaving the old storage and
    // counters untouched.
    data.reset(new (std::nothrow) uint8_t[capacity]());
    if (!data) return false;
  }
  _data = std::move(data);
  _capacity = capacity;
  restartAt(0);
  return true;
}

void AudioRingBuffer::reset() {
  restartAt(0);
  if (_data) std::memset(_data.get(), 0, _capacity);
}

void AudioRingBuffer::restartAt(uint32_t count) {
  // The counters are equal, so nothing is queued, and the offsets restart at 0 whatever the count.
  _written = _read = count;
  _writeAt = _readAt = 0;
}

uint32_t AudioRingBuffer::advance(uint32_t at, uint32_t length) const {
  // The 64-bit sum keeps at + length from wrapping before the modulo.
  return static_cast<uint32_t>((uint64_t{at} + length) % _capacity);
}

void AudioRingBuffer::copyIn(const uint8_t* source, uint32_t length) {
  if (length == 0) return;
  // Copies up to the end of the storage, then the rest from offset 0. Example: capacity 7,
  // _writeAt 5, length 3 gives 2 bytes at offsets 5–6 and 1 byte at 0.
  const uint32_t first = std::min(length, _capacity - _writeAt);
  std::memcpy(_data.get() + _writeAt, source, first);
  std::memcpy(_data.get(), source + first, length - first);
}

void AudioRingBuffer::copyOut(uint8_t* destination, uint32_t length) const {
  if (length == 0) return;
  const uint32_t first = std::min(length, _capacity - _readAt);
  std::memcpy(destination, _data.get() + _readAt, first);
  std::memcpy(destination + first, _data.get(), length - first);
}
