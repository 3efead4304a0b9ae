// Feeds arbitrary datagram sequences into the receiver's reading state machine and
// into a reassembler. The input is a list of records, each opened by a tag byte:
//   0: a raw datagram: u16 length, then that many bytes
//   1: a message header from 20 bytes (stream id, serial, length, packet size, count)
//   2: a data packet: u16 datagram length, 21 header bytes, then the fragment bytes
// Tags 1 and 2 write the magic words, so the fuzzer reaches every state quickly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "zefmtdata.h"
#include "zemessagereader.h"
#include "zereassembler.h"

namespace {

struct Source : zeMessageReader::SenderSource {
  zeString getSenderAddress() const override { return "198.18.0.9"; }
};

// Reads every byte of a delivered message, so that a bad length shows under ASan.
unsigned touch(const char* data, uint32_t length) {
  unsigned sum = 0;
  for (uint32_t i = 0; i < length; ++i) sum += static_cast<unsigned char>(data[i]);
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  zeMessageReader reader(in.byte() & 1 ? 0 : 0x1930ACBE);
  reader.setMaximumMessageLength(1 << 20);
  zeReassembler reassembler;
  reassembler.setMaximumLength(1 << 20);
  const Source source;
  std::vector<char> d(kMaxPacketSize + 64);
  volatile unsigned sink = 0;

  while (!in.empty()) {
    uint32_t length = 0;
    switch (in.byte() % 4) {
      case 0:
        length = std::min<uint32_t>(in.u16(), static_cast<uint32_t>(d.size()));
        in.fill(d.data(), length);
        break;
      case 1: {
        length = MulticastMessageHeader::kSize;
        MulticastMessageHeader h;
        char f[20];
        in.fill(f, sizeof f);
        h.streamId = ze::getLE32(f);
        h.serial = ze::getLE32(f + 4);
        h.totalLength = ze::getLE32(f + 8);
        h.packetSize = ze::getLE32(f + 12);
        h.numPackets = ze::getLE32(f + 16);
        h.write(d.data());
        reassembler.begin(h.serial, h.totalLength, h.numPackets, h.packetSize);
        break;
      }
      case 2: {
        length = std::min<uint32_t>(in.u16(), static_cast<uint32_t>(d.size()));
        if (length < MulticastPacketHeader::kSize) length = MulticastPacketHeader::kSize;
        char f[21];
        in.fill(f, sizeof f);
        MulticastPacketHeader h;
        h.serial = ze::getLE32(f);
        h.numPackets = ze::getLE32(f + 4);
        h.packetIndex = ze::getLE32(f + 8);
        h.fragmentOffset = ze::getLE32(f + 12);
        h.fragmentLength = ze::getLE32(f + 16);
        h.lastPacket = static_cast<uint8_t>(f[20]);
        h.write(d.data());
        in.fill(d.data() + MulticastPacketHeader::kSize, length - MulticastPacketHeader::kSize);
        reassembler.add(d.data(), length);
        break;
      }
      case 3:
        reader.drop();
        continue;
    }
    if (reader.take(d.data(), length, source)) {
      char* message = nullptr;
      uint32_t messageLength = 0;
      reader.getMessage(&message, &messageLength);
      if (messageLength > reader.getMaximumMessageLength()) __builtin_trap();
      sink = sink + touch(message, messageLength);
    }
    if (reassembler.isComplete()) {
      char* message = nullptr;
      uint32_t messageLength = 0;
      reassembler.getData(&message, &messageLength);
      sink = sink + touch(message, messageLength);
    }
  }
  if (reader.getNumReceivedMessages() > size) __builtin_trap();
  return 0;
}
