#include "zereassembler.h"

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
  if (totalLength != 0) std::memset(_buffer, 0, totalLength);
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
  _receivedFlags[h.packetIndex] = 1;
  if (h.fragmentLength != 0)
    std::memcpy(_buffer + h.fragmentOffset, packet + MulticastPacketHeader::kSize, h.fragmentLength);
  ++_received;
  return true;
}

void zeReassembler::getData(char** data, uint32_t* length) {
  static char empty[1];
  *data = _buffer != nullptr ? _buffer : empty;
  *length = _active ? _totalLength : 0;
}
