// The two datagram kinds of the transport, written and read field by field,
// little-endian. Both open with the same two magic words; the third tells them apart.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t kMulticastMagic1 = 0xFDFDFDFD;
constexpr uint32_t kMulticastMagic2 = 0xDFDFDFDF;
constexpr uint32_t kMulticastKindMessage = 0xAAAAAAAA;
constexpr uint32_t kMulticastKindPacket = 0xEEEEEEEE;

// Packet sizes a sender may use and a receiver accepts.
constexpr uint32_t kMinPacketSize = 128;
constexpr uint32_t kMaxPacketSize = 8192;

namespace zewire {

inline void put32(char* p, uint32_t v) {
  p[0] = static_cast<char>(v);
  p[1] = static_cast<char>(v >> 8);
  p[2] = static_cast<char>(v >> 16);
  p[3] = static_cast<char>(v >> 24);
}

inline uint32_t get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{u[0]} | uint32_t{u[1]} << 8 | uint32_t{u[2]} << 16 | uint32_t{u[3]} << 24;
}

// True when the datagram is at least 12 bytes and opens with the magics and that kind.
inline bool opensWith(const char* d, uint32_t length, uint32_t kind) {
  return length >= 12 && get32(d) == kMulticastMagic1 && get32(d + 4) == kMulticastMagic2 &&
         get32(d + 8) == kind;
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
    zewire::put32(out, kMulticastMagic1);
    zewire::put32(out + 4, kMulticastMagic2);
    zewire::put32(out + 8, kMulticastKindPacket);
    zewire::put32(out + 12, serial);
    zewire::put32(out + 16, numPackets);
    zewire::put32(out + 20, packetIndex);
    zewire::put32(out + 24, fragmentOffset);
    zewire::put32(out + 28, fragmentLength);
    out[32] = static_cast<char>(lastPacket);
  }

  // False unless the datagram holds a whole header of the packet kind.
  bool read(const char* d, uint32_t length) {
    if (length < kSize || !zewire::opensWith(d, length, kMulticastKindPacket)) return false;
    serial = zewire::get32(d + 12);
    numPackets = zewire::get32(d + 16);
    packetIndex = zewire::get32(d + 20);
    fragmentOffset = zewire::get32(d + 24);
    fragmentLength = zewire::get32(d + 28);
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
    zewire::put32(out, kMulticastMagic1);
    zewire::put32(out + 4, kMulticastMagic2);
    zewire::put32(out + 8, kMulticastKindMessage);
    zewire::put32(out + 12, streamId);
    zewire::put32(out + 16, serial);
    zewire::put32(out + 20, totalLength);
    zewire::put32(out + 24, packetSize);
    zewire::put32(out + 28, numPackets);
  }

  // False unless the datagram is exactly a header of the message kind.
  bool read(const char* d, uint32_t length) {
    if (length != kSize || !zewire::opensWith(d, length, kMulticastKindMessage)) return false;
    streamId = zewire::get32(d + 12);
    serial = zewire::get32(d + 16);
    totalLength = zewire::get32(d + 20);
    packetSize = zewire::get32(d + 24);
    numPackets = zewire::get32(d + 28);
    return true;
  }
};

// Data packets a message of that length needs at that packet size (0 for length 0).
constexpr uint32_t packetsFor(uint32_t length, uint32_t packetSize) {
  const uint32_t payload = packetSize - MulticastPacketHeader::kSize;
  return static_cast<uint32_t>((uint64_t{length} + payload - 1) / payload);
}
