// zePacketizer: cuts a message into data packets of one fixed size, each opened by a
// MulticastPacketHeader. The packets lie one after another in one buffer, kept
// for the next messages while they need it (zerecentneed.h): steady messages of
// one size allocate nothing, and what the longest message took goes back once
// such messages stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zerecentneed.h"

class zePacketizer {
 public:
  zePacketizer();
  zePacketizer(const zePacketizer&) = delete;
  zePacketizer& operator=(const zePacketizer&) = delete;
  virtual ~zePacketizer();

  // Clamps to 128..8192 and frees the buffer.
  void setPacketSize(uint32_t size);
  uint32_t getPacketSize() const { return _packetSize; }

  // Cuts the message under the next serial; a message of length 0 gives no packets.
  void packetize(const char* data, uint32_t length);
  uint32_t getSerial() const { return _serial; }
  uint32_t getNumPackets() const { return _numPackets; }
  // The packet buffer, packet size bytes long; null for an index not below the count.
  char* getPacket(uint32_t index);
  // Bytes the buffer holds for packets.
  size_t getCapacity() const { return _capacity * size_t{_packetSize}; }
  // Frees the buffer: no packets until the next message.
  void freeBuffers();

 private:

  uint32_t _serial = 0;
  uint32_t _packetSize = 1024;
  uint32_t _numPackets = 0;
  std::unique_ptr<char[]> _packets;  // room for _capacity packets
  size_t _capacity = 0;
  zeRecentNeed _need;
};
