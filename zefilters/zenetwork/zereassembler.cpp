#include "zereassembler.h"

#include <algorithm>
#include <cstring>

#include "zefmtdata.h"

zeReassembler::zeReassembler() {
  _receivedFlags.setGrowBy(256);
  _receivedFlags.setCapacity(256);
}

zeReassembler::~zeReassembler() { delete[] _buffer; }

bool zeReassembler::begin(uint32_t serial, uint32_t totalLength, uint32_t numPackets,
                          uint32_t packetSize) {
  _active = false;
  _received = 0;
  if (packetSize < kMinPacketSize || packetSize > kMaxPacketSize) return false;
  if (totalLength > _maximumLength || numPackets != packetsFor(totalLength, packetSize)) return false;
  _serial = serial;
  _totalLength = totalLength;
  _numPackets = numPackets;
  _packetSize = packetSize;
  if (_capacity < totalLength) {
    delete[] _buffer;
    _buffer = nullptr;
    _capacity = 0;
    _buffer = new char[totalLength];
    _capacity = totalLength;
  }
  _zeroed = false;
  _receivedFlags.setSize(numPackets);
  if (numPackets != 0) std::memset(&_receivedFlags[0], 0, numPackets);
  _active = true;
  return true;
}

bool zeReassembler::add(const char* packet, uint32_t length) {
  MulticastPacketHeader h;
  if (!_active || !h.read(packet, length)) return false;
  if (h.serial != _serial || h.packetIndex >= _numPackets || _receivedFlags[h.packetIndex] != 0)
    return false;
  // Inside the message, without 32-bit wrap, and inside the datagram as received.
  if (h.fragmentOffset > _totalLength || h.fragmentLength > _totalLength - h.fragmentOffset) return false;
  if (h.fragmentLength > length - MulticastPacketHeader::kSize ||
      h.fragmentLength > _packetSize - MulticastPacketHeader::kSize)
    return false;
  if (!_zeroed && !isInPlace(h)) zeroUnwritten();
  _receivedFlags[h.packetIndex] = 1;
  if (h.fragmentLength != 0)
    std::memcpy(_buffer + h.fragmentOffset, packet + MulticastPacketHeader::kSize, h.fragmentLength);
  ++_received;
  return true;
}

// Where the packetizer puts that packet's fragment.
bool zeReassembler::isInPlace(const MulticastPacketHeader& h) const {
  const uint32_t payload = _packetSize - MulticastPacketHeader::kSize;
  const uint64_t offset = uint64_t{h.packetIndex} * payload;
  return h.fragmentOffset == offset && h.fragmentLength == std::min<uint64_t>(payload, _totalLength - offset);
}

// Bytes not received read as zero. Fragments in place tile the message, so the buffer
// is cleared only once a fragment out of place arrives: then every place not yet filled.
void zeReassembler::zeroUnwritten() {
  const uint32_t payload = _packetSize - MulticastPacketHeader::kSize;
  for (uint32_t i = 0; i < _numPackets; ++i) {
    if (_receivedFlags[i] != 0) continue;
    const uint64_t offset = uint64_t{i} * payload;
    std::memset(_buffer + offset, 0, std::min<uint64_t>(payload, _totalLength - offset));
  }
  _zeroed = true;
}

void zeReassembler::getData(char** data, uint32_t* length) {
  static char empty[1];
  *data = _buffer != nullptr ? _buffer : empty;
  *length = _active ? _totalLength : 0;
}
