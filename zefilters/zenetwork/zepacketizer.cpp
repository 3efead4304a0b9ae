/*
 * Cuts a message into fixed-size packets. packetize raises the serial and counts the packets, then
 * keeps or regrows one contiguous buffer. It fills each packet with a header, the next fragment
 * and zero padding up to the packet size.
 */
#include "zepacketizer.h"

#include <algorithm>
#include <cstring>

#include "zefmtdata.h"

zePacketizer::zePacketizer() = default;

zePacketizer::~zePacketizer() = default;

void zePacketizer::freeBuffers() {
  _packets.reset();
  _capacity = 0;
  _numPackets = 0;
}

void zePacketizer::setPacketSize(uint32_t size) {
  _packetSize = std::clamp(size, kMinPacketSize, kMaxPacketSize);
  freeBuffers();
}

void zePacketizer::packetize(const char* data, uint32_t length) {
  ++_serial;
  // Fragment bytes that fit in one packet after its header.
  const uint32_t payload = _packetSize - MulticastPacketHeader::kSize;
  MulticastPacketHeader header;
  header.serial = _serial;
  header.numPackets = packetsFor(length, _packetSize);
  _numPackets = 0;
  // When _need reports the held buffer as no longer needed, it is freed, so the check below
  // allocates it again at exactly this message's size.
  if (_need.note(size_t{header.numPackets} * _packetSize, getCapacity())) freeBuffers();
  if (header.numPackets > _capacity) {
    _packets.reset();  // the old packets go before the new ones are made
    _packets.reset(new char[size_t{header.numPackets} * _packetSize]);
    _capacity = header.numPackets;
  }
  // The step uses the fragmentLength set in the body; a length of 0 runs no pass and leaves
  // _numPackets at 0.
  for (uint32_t position = 0; position < length; position += header.fragmentLength) {
    header.fragmentLength = std::min(payload, length - position);
    header.fragmentOffset = position;
    header.packetIndex = _numPackets;
    char* packet = _packets.get() + size_t{_numPackets} * _packetSize;
    header.write(packet);
    std::memcpy(packet + MulticastPacketHeader::kSize, data + position, header.fragmentLength);
    const uint32_t used = MulticastPacketHeader::kSize + header.fragmentLength;
    // Zeroes the tail so every packet is full size with no bytes left from an earlier message.
    std::memset(packet + used, 0, _packetSize - used);
    ++_numPackets;
  }
}

char* zePacketizer::getPacket(uint32_t index) {
  return index < _numPackets ? _packets.get() + size_t{index} * _packetSize : nullptr;
}
