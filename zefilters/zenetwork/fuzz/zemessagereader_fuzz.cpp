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

// One host, two senders: the records choose which port a datagram comes from.
struct Source : zeMessageReader::SenderSource {
  uint16_t port = 5000;
  zeString getSenderAddress() const override { return "198.18.0.9"; }
  zeSenderId getSenderId() const override {
    zeSenderId id;
    id.address[0] = 198;
    id.address[1] = 18;
    id.address[3] = 9;
    id.port = port;
    id.family = AF_INET;
    return id;
  }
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
  Source source;
  std::vector<char> d(kMaxPacketSize + 64);
  volatile unsigned sink = 0;

  while (!in.empty()) {
    uint32_t length = 0;
    const uint8_t tag = in.byte();
    source.port = tag & 0x80 ? 5001 : 5000;
    switch (tag % 4) {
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
        if (tag & 0x40)
          reader.idle();
        else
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
  // The counts read as an int's, never negative.
  for (const uint32_t count : {reader.getNumLostMessages(), reader.getNumLostPackets(), reader.getNumMissedMessages(),
                               reader.getNumDroppedDatagrams()})
    if (count > 0x7FFFFFFFu) __builtin_trap();
  return 0;
}
