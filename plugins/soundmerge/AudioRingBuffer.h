// AudioRingBuffer: a byte ring between the mixer's second input (writer) and
// its main stream (reader). The counters count every byte ever written and
// read, wrapping at 2^32; `written - read` is the number of queued bytes. The
// offsets into the storage advance on their own, so that the ring stays right
// when the counters wrap, whatever the capacity.
//
// Threads: none inside; the mixer calls every operation under its own lock.
#pragma once

#include <cstdint>
#include <memory>

class AudioRingBuffer {
 public:
  explicit AudioRingBuffer(uint32_t capacity);

  // Queues `length` bytes. Fails without storage, for more than the capacity,
  // or, unless `overwrite`, when fewer than `length` bytes are free.
  bool write(const uint8_t* source, uint32_t length, bool overwrite);
  // Takes `length` queued bytes; bytes that were overwritten are skipped first.
  // Fails (taking nothing) without storage or while fewer are queued.
  bool read(uint8_t* destination, uint32_t length);
  // New zero-filled storage of `capacity` bytes, the ring emptied; the same
  // capacity changes nothing. False (and nothing changed) when out of memory.
  bool resize(uint32_t capacity);
  // Empties the ring and zero-fills the storage.
  void reset();

  uint32_t getCapacity() const { return _capacity; }
  uint32_t getQueued() const { return _written - _read; }

  // Empties the ring with both counters at `count` (tests: counters near 2^32).
  void restartAt(uint32_t count);

 private:
  void copyIn(const uint8_t* source, uint32_t length);
  void copyOut(uint8_t* destination, uint32_t length) const;
  uint32_t advance(uint32_t at, uint32_t length) const;

  uint32_t _capacity = 0;  // 0: no storage
  std::unique_ptr<uint8_t[]> _data;
  uint32_t _written = 0;  // bytes ever written, wrapping
  uint32_t _read = 0;     // bytes ever read, wrapping
  uint32_t _writeAt = 0;  // offset of the next byte written, below the capacity
  uint32_t _readAt = 0;   // offset of the next byte read, below the capacity
};
