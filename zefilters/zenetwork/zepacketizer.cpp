#include "zepacketizer.h"

#include <algorithm>
#include <cstring>

#include "zefmtdata.h"

zePacketizer::zePacketizer() {
  _buffers.setGrowBy(1024);
  _buffers.setCapacity(1024);
}

zePacketizer::~zePacketizer() { freeBuffers(); }

void zePacketizer::freeBuffers() {
  for (uint32_t i = 0; i < _buffers.getSize(); ++i) delete[] _buffers[i];
  _buffers.setSize(0);
  _numPackets = 0;
}

void zePacketizer::setPacketSize(uint32_t size) {
  _packetSize = std::clamp(size, kMinPacketSize, kMaxPacketSize);
  freeBuffers();
}

void zePacketizer::packetize(const char* data, uint32_t length) {
  ++_serial;
  const uint32_t payload = _packetSize - MulticastPacketHeader::kSize;
  MulticastPacketHeader header;
  header.serial = _serial;
  header.numPackets = packetsFor(length, _packetSize);
  _numPackets = 0;
  for (uint32_t position = 0; position < length; position += header.fragmentLength) {
    header.fragmentLength = std::min(payload, length - position);
    header.fragmentOffset = position;
    header.packetIndex = _numPackets;
    if (_numPackets == _buffers.getSize()) _buffers.append(new char[_packetSize]);
    char* packet = _buffers[_numPackets];
    header.write(packet);
    std::memcpy(packet + MulticastPacketHeader::kSize, data + position, header.fragmentLength);
    const uint32_t used = MulticastPacketHeader::kSize + header.fragmentLength;
    std::memset(packet + used, 0, _packetSize - used);
    ++_numPackets;
  }
}

char* zePacketizer::getPacket(uint32_t index) {
  return index < _numPackets ? _buffers[index] : nullptr;
}
