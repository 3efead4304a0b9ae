#include "zereassembler.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "zefmtdata.h"

zeReassembler::zeReassembler() {
  _receivedFlags.setGrowBy(256);
  _receivedFlags.setCapacity(256);
}

zeReassembler::~zeReassembler() = default;

bool zeReassembler::accepts(uint32_t totalLength, uint32_t numPackets, uint32_t packetSize) const {
  return packetSize >= kMinPacketSize && packetSize <= kMaxPacketSize && totalLength <= getMaximumLength() &&
         numPackets == packetsFor(totalLength, packetSize);
}

bool zeReassembler::begin(uint32_t serial, uint32_t totalLength, uint32_t numPackets, uint32_t packetSize) {
  _active = false;
  _received = 0;
  if (!accepts(totalLength, numPackets, packetSize)) return false;
  _serial = serial;
  _totalLength = totalLength;
  _numPackets = numPackets;
  _packetSize = packetSize;
  _written = 0;
  if (_need.note(totalLength, _capacity)) {
    _buffer.free();
    _capacity = 0;
  }
  if (++_round == 0) {
    const uint32_t n = _receivedFlags.getSize();
    if (n != 0) std::memset(&_receivedFlags[0], 0, n);
    _round = 1;
  }
  _active = true;
  return true;
}

bool zeReassembler::fits(const MulticastPacketHeader& h, uint32_t length) const {
  // Inside the message, without 32-bit wrap, and inside the datagram as received.
  return h.serial == _serial && h.packetIndex < _numPackets && h.fragmentOffset <= _totalLength &&
         h.fragmentLength <= _totalLength - h.fragmentOffset &&
         h.fragmentLength <= length - MulticastPacketHeader::kSize &&
         h.fragmentLength <= _packetSize - MulticastPacketHeader::kSize;
}

bool zeReassembler::belongs(const char* packet, uint32_t length) const {
  MulticastPacketHeader h;
  return _active && h.read(packet, length) && fits(h, length);
}

bool zeReassembler::add(const char* packet, uint32_t length) {
  MulticastPacketHeader h;
  if (!_active || !h.read(packet, length) || !fits(h, length) || isTaken(h.packetIndex)) return false;
  // The packet's own place: where the packetizer puts its fragment.
  const uint32_t payload = _packetSize - MulticastPacketHeader::kSize;
  const uint32_t place = h.packetIndex * payload;  // below the total length: the count fits it
  const uint32_t placeEnd = place + std::min(payload, _totalLength - place);
  const uint32_t fragmentEnd = h.fragmentOffset + h.fragmentLength;
  reserve(std::max(placeEnd, fragmentEnd));
  char* buffer = reinterpret_cast<char*>(_buffer.data());
  // Bytes not received read as zero. A fragment in place covers its place; one
  // out of place leaves the rest of its place to clear (only this packet's place:
  // the places of the others are theirs to fill).
  if (!isInPlace(h)) {
    const uint32_t before = std::clamp(h.fragmentOffset, place, placeEnd);
    const uint32_t after = std::clamp(fragmentEnd, place, placeEnd);
    std::memset(buffer + place, 0, before - place);
    std::memset(buffer + std::max(after, before), 0, placeEnd - std::max(after, before));
  }
  if (h.fragmentLength != 0)
    std::memcpy(buffer + h.fragmentOffset, packet + MulticastPacketHeader::kSize, h.fragmentLength);
  markTaken(h.packetIndex);
  ++_received;
  return true;
}

// Where the packetizer puts that packet's fragment.
bool zeReassembler::isInPlace(const MulticastPacketHeader& h) const {
  const uint32_t payload = _packetSize - MulticastPacketHeader::kSize;
  const uint64_t offset = uint64_t{h.packetIndex} * payload;
  return h.fragmentOffset == offset && h.fragmentLength == std::min<uint64_t>(payload, _totalLength - offset);
}

bool zeReassembler::isTaken(uint32_t index) const {
  return index < _receivedFlags.getSize() && _receivedFlags[index] == _round;
}

void zeReassembler::markTaken(uint32_t index) {
  const uint32_t size = _receivedFlags.getSize();
  if (index >= size) {
    // Doubling keeps the growth cheap for packets in order, never past this message's count.
    const uint32_t grown = std::max<uint32_t>(index + 1, std::min<uint64_t>(uint64_t{size} * 2, _numPackets));
    _receivedFlags.setSize(grown);
    std::memset(&_receivedFlags[size], 0, grown - size);
  }
  _receivedFlags[index] = _round;
}

void zeReassembler::reserve(uint32_t end) {
  if (end > _capacity) {
    // Doubling keeps the growth cheap for fragments in order, never past this message's length.
    const uint32_t capacity = std::max<uint32_t>(end, std::min<uint64_t>(uint64_t{_capacity} * 2, _totalLength));
    zePageBuffer grown;
    if (!grown.allocate(capacity)) throw std::bad_alloc();
    if (_written != 0) std::memcpy(grown.data(), _buffer.data(), std::min(_written, _capacity));
    _buffer = std::move(grown);
    _capacity = capacity;
  }
  _written = std::max(_written, end);
}

void zeReassembler::getData(char** data, uint32_t* length) {
  static char empty[1];
  const bool complete = isComplete() && _totalLength != 0;
  *data = complete ? reinterpret_cast<char*>(_buffer.data()) : empty;
  *length = complete ? _totalLength : 0;
}

void zeReassembler::releaseData() {
  if (_capacity < zePageBuffer::kLarge || (_active && !isComplete())) return;
  _buffer.release();
  _written = 0;
}

void zeReassembler::freeIdle() {
  if (_capacity < zeRecentNeed::kWorthGivingBack || (_active && !isComplete())) return;
  _buffer.free();
  _capacity = 0;
  _written = 0;
}
