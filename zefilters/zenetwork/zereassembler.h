// zeReassembler: rebuilds one message from its data packets in any order, ignoring
// repetitions and anything that does not fit the message announced by begin.
// Packets come from the network: every field is checked before it is used, and
// the work and memory a message costs follow the packets that arrive, not what
// its header announces: the buffer grows as fragments arrive, the received flags
// as packet indexes do, and only what a fragment leaves uncovered of its own
// place is cleared. The buffer is kept for the next messages while they need
// it (zerecentneed.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "zearray.h"
#include "zepagebuffer.h"
#include "zerecentneed.h"

struct MulticastPacketHeader;

class zeReassembler {
 public:
  static constexpr uint32_t kDefaultMaximumLength = 64u << 20;

  zeReassembler();
  zeReassembler(const zeReassembler&) = delete;
  zeReassembler& operator=(const zeReassembler&) = delete;
  virtual ~zeReassembler();

  // Whether begin takes a message of that shape: the packet size within
  // 128..8192, the length within the maximum, and the packet count exactly
  // what the length needs at that packet size.
  bool accepts(uint32_t totalLength, uint32_t numPackets, uint32_t packetSize) const;
  // Starts a message; false (and no message) unless it accepts the shape.
  bool begin(uint32_t serial, uint32_t totalLength, uint32_t numPackets, uint32_t packetSize);
  // Whether a datagram of length bytes is a packet of the message being rebuilt:
  // its serial, an index below the count, a fragment inside the message and
  // inside the datagram. A repetition of a packet already taken belongs too.
  bool belongs(const char* packet, uint32_t length) const;
  // Takes one data packet of length bytes as received; true when it was taken.
  bool add(const char* packet, uint32_t length);
  bool isActive() const { return _active; }
  bool isComplete() const { return _active && _received == _numPackets; }
  uint32_t getNumPackets() const { return _numPackets; }
  uint32_t getNumReceived() const { return _received; }
  // The rebuilt message and its length, valid until the next begin; length 0
  // until the message is complete.
  void getData(char** data, uint32_t* length);
  // Bytes allocated for the message buffer.
  uint32_t getCapacity() const { return _capacity; }
  // Once the rebuilt message is used: a large buffer gives its pages back to
  // the system (kept for the next message, which faults them in again), so
  // that a peer's large messages hold no memory after they stop. The data of
  // the message is gone.
  void releaseData();
  // Frees a buffer worth giving back (zerecentneed.h) unless a message is being
  // rebuilt in it (its stream went quiet): the next message allocates anew.
  void freeIdle();
  // Ends the message being rebuilt, complete or not (its owner gave it up).
  void end() { _active = false; }

  // Any thread: the owner may narrow it while messages are read.
  void setMaximumLength(uint32_t bytes) { _maximumLength.store(bytes, std::memory_order_relaxed); }
  uint32_t getMaximumLength() const { return _maximumLength.load(std::memory_order_relaxed); }

 private:
  bool fits(const MulticastPacketHeader& h, uint32_t length) const;
  bool isInPlace(const MulticastPacketHeader& h) const;
  bool isTaken(uint32_t index) const;
  void markTaken(uint32_t index);
  // Makes the buffer hold at least [0, end), keeping the bytes of this message.
  void reserve(uint32_t end);

  uint32_t _serial = 0;
  uint32_t _totalLength = 0;
  uint32_t _numPackets = 0;
  uint32_t _packetSize = 0;
  zePageBuffer _buffer;
  uint32_t _capacity = 0;
  uint32_t _written = 0;  // bytes of the buffer below this end belong to this message
  // One flag per packet index seen: equal to _round once taken in this message,
  // so that begin clears nothing (the flags are wiped only when _round wraps).
  zeArray<unsigned char> _receivedFlags;
  unsigned char _round = 0;
  uint32_t _received = 0;
  zeRecentNeed _need;
  std::atomic<uint32_t> _maximumLength{kDefaultMaximumLength};
  bool _active = false;
};
