// zeReassembler: rebuilds one message from its data packets in any order, ignoring
// repetitions and anything that does not fit the message announced by begin.
// Packets come from the network: every field is checked before it is used.
#pragma once

#include <cstdint>

#include "zearray.h"

struct MulticastPacketHeader;

class zeReassembler {
 public:
  static constexpr uint32_t kDefaultMaximumLength = 64u << 20;

  zeReassembler();
  zeReassembler(const zeReassembler&) = delete;
  zeReassembler& operator=(const zeReassembler&) = delete;
  virtual ~zeReassembler();

  // Starts a message. False (and no message) unless the packet size is within
  // 128..8192, the length within the maximum, and the packet count exactly what the
  // length needs at that packet size.
  bool begin(uint32_t serial, uint32_t totalLength, uint32_t numPackets, uint32_t packetSize);
  // Takes one data packet of length bytes as received; true when it was taken.
  bool add(const char* packet, uint32_t length);
  bool isActive() const { return _active; }
  bool isComplete() const { return _active && _received == _numPackets; }
  uint32_t getNumPackets() const { return _numPackets; }
  uint32_t getNumReceived() const { return _received; }
  // The message buffer and its length; valid until the next begin.
  void getData(char** data, uint32_t* length);

  void setMaximumLength(uint32_t bytes) { _maximumLength = bytes; }
  uint32_t getMaximumLength() const { return _maximumLength; }

 private:
  bool isInPlace(const MulticastPacketHeader& h) const;
  void zeroUnwritten();

  uint32_t _serial = 0;
  uint32_t _totalLength = 0;
  uint32_t _numPackets = 0;
  uint32_t _packetSize = 0;
  char* _buffer = nullptr;
  uint32_t _capacity = 0;
  zeArray<unsigned char> _receivedFlags;
  uint32_t _received = 0;
  uint32_t _maximumLength = kDefaultMaximumLength;
  bool _active = false;
  bool _zeroed = false;  // the places not yet filled hold zeros
};
