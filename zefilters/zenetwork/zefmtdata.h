// The two datagram kinds of the transport, written and read field by field,
// little-endian. Both open with the same two magic words; the third tells them apart.
#pragma once

#include <cstdint>
#include <cstring>

#include "zebyteorder.h"

constexpr uint32_t kMulticastMagic1 = 0xFDFDFDFD;
constexpr uint32_t kMulticastMagic2 = 0xDFDFDFDF;
constexpr uint32_t kMulticastKindMessage = 0xAAAAAAAA;
constexpr uint32_t kMulticastKindPacket = 0xEEEEEEEE;

// Packet sizes a sender may use and a receiver accepts.
constexpr uint32_t kMinPacketSize = 128;
constexpr uint32_t kMaxPacketSize = 8192;

namespace zewire {

// Writes the 12 bytes that open a datagram of that kind.
inline void writeOpening(char* out, uint32_t kind) {
  ze::putLE32(out, kMulticastMagic1);
  ze::putLE32(out + 4, kMulticastMagic2);
  ze::putLE32(out + 8, kind);
}

// True when the datagram is at least 12 bytes and opens with the magics and that kind.
inline bool opensWith(const char* d, uint32_t length, uint32_t kind) {
  return length >= 12 && ze::getLE32(d) == kMulticastMagic1 && ze::getLE32(d + 4) == kMulticastMagic2 &&
         ze::getLE32(d + 8) == kind;
}

}  // namespace zewire

// Opens every data packet: 33 bytes, then the fragment, then zero filler up to the
// packet size.
struct MulticastPacketHeader {
  static constexpr uint32_t kSize = 33;
  uint32_t serial = 0;
  uint32_t numPackets = 0;
  uint32_t packetIndex = 0;
  uint32_t fragmentOffset = 0;
  uint32_t fragmentLength = 0;
  uint8_t lastPacket = 0;

  void write(char* out) const {
    zewire::writeOpening(out, kMulticastKindPacket);
    ze::putLE32(out + 12, serial);
    ze::putLE32(out + 16, numPackets);
    ze::putLE32(out + 20, packetIndex);
    ze::putLE32(out + 24, fragmentOffset);
    ze::putLE32(out + 28, fragmentLength);
    out[32] = static_cast<char>(lastPacket);
  }

  // False unless the datagram holds a whole header of the packet kind.
  bool read(const char* d, uint32_t length) {
    if (length < kSize || !zewire::opensWith(d, length, kMulticastKindPacket)) return false;
    serial = ze::getLE32(d + 12);
    numPackets = ze::getLE32(d + 16);
    packetIndex = ze::getLE32(d + 20);
    fragmentOffset = ze::getLE32(d + 24);
    fragmentLength = ze::getLE32(d + 28);
    lastPacket = static_cast<uint8_t>(d[32]);
    return true;
  }
};

// Opens every message: exactly 64 bytes, the last 32 reserved as zero.
struct MulticastMessageHeader {
  static constexpr uint32_t kSize = 64;
  uint32_t streamId = 0;
  uint32_t serial = 0;
  uint32_t totalLength = 0;
  uint32_t packetSize = 0;
  uint32_t numPackets = 0;

  void write(char* out) const {
    std::memset(out, 0, kSize);
    zewire::writeOpening(out, kMulticastKindMessage);
    ze::putLE32(out + 12, streamId);
    ze::putLE32(out + 16, serial);
    ze::putLE32(out + 20, totalLength);
    ze::putLE32(out + 24, packetSize);
    ze::putLE32(out + 28, numPackets);
  }

  // False unless the datagram is exactly a header of the message kind.
  bool read(const char* d, uint32_t length) {
    if (length != kSize || !zewire::opensWith(d, length, kMulticastKindMessage)) return false;
    streamId = ze::getLE32(d + 12);
    serial = ze::getLE32(d + 16);
    totalLength = ze::getLE32(d + 20);
    packetSize = ze::getLE32(d + 24);
    numPackets = ze::getLE32(d + 28);
    return true;
  }
};

// Data packets a message of that length needs at that packet size (0 for length 0).
constexpr uint32_t packetsFor(uint32_t length, uint32_t packetSize) {
  const uint32_t payload = packetSize - MulticastPacketHeader::kSize;
  return static_cast<uint32_t>((uint64_t{length} + payload - 1) / payload);
}
