/*
 * Tests the cutting of a message into fixed-size packets and its rebuilding from them. A
 * zePacketizer splits a message into packets, each a 33-byte header followed by up to packet size
 * minus 33 payload bytes. A zeReassembler learns the serial, length, packet count and packet size
 * through begin, takes packets through add until isComplete, and hands out the bytes with getData.
 * The tests check packet counts, exact wire bytes of both header kinds, refusal of packets and
 * headers that do not fit, and how much memory the reassembler keeps.
 */
#include "zefmtdata.h"
#include "zepacketizer.h"
#include "zereassembler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resident_memory.h"
#include "test_support.h"

namespace {

using Packets = std::vector<std::vector<char>>;

// Each packet is copied at the full packet size, padding included, because add is later given that
// size as the datagram length.
Packets cut(zePacketizer& p, const std::vector<char>& message) {
  p.packetize(message.data(), static_cast<uint32_t>(message.size()));
  Packets out;
  for (uint32_t i = 0; i < p.getNumPackets(); ++i)
    out.emplace_back(p.getPacket(i), p.getPacket(i) + p.getPacketSize());
  return out;
}

// Order decides how packets reach the reassembler; TwoTransmissionsOneCopyLost is a first round
// missing its middle packet, then a full second round.
enum class Order { Forward, ReversedTwice, MissingOne, TwoTransmissionsOneCopyLost };

struct ReassemblyCase {
  uint32_t length;
  // The size asked of setPacketSize; the packetizer clamps it, so 100 becomes 128 and 9000 becomes
  // 8192.
  uint32_t packetSizeSet;
  Order order;
};

class Reassembly : public ::testing::TestWithParam<ReassemblyCase> {};

TEST_P(Reassembly, RebuildsTheMessage) {
  const ReassemblyCase c = GetParam();
  zePacketizer p;
  p.setPacketSize(c.packetSizeSet);
  const uint32_t size = p.getPacketSize();
  EXPECT_EQ(size, std::clamp(c.packetSizeSet, 128u, 8192u));
  const std::vector<char> message = testmsg::make(5, c.length);
  const Packets packets = cut(p, message);
  const uint32_t n = static_cast<uint32_t>(packets.size());
  // The count is the length divided by the payload (size - 33), rounded up: 2000 bytes at 1024
  // gives (2000 + 990) / 991 = 3, 992 gives 2, and 0 gives 0.
  ASSERT_EQ(n, (c.length + size - 34) / (size - 33));

  zeReassembler r;
  ASSERT_TRUE(r.begin(p.getSerial(), c.length, n, size));
  std::vector<const std::vector<char>*> feed;
  bool expectComplete = true;
  switch (c.order) {
    case Order::Forward:
      for (const auto& pk : packets) feed.push_back(&pk);
      break;
    case Order::ReversedTwice:
      // Every packet comes twice, last first; a repeat must not count again, so getNumReceived
      // still ends at n.
      for (auto it = packets.rbegin(); it != packets.rend(); ++it) feed.insert(feed.end(), {&*it, &*it});
      break;
    case Order::MissingOne:
      for (uint32_t i = 0; i < n; ++i)
        if (i != n / 2) feed.push_back(&packets[i]);
      // The middle packet (n / 2) is withheld, so only a message of no packets is complete; for n
      // = 1 the sole packet is the one withheld.
      expectComplete = n == 0;
      break;
    case Order::TwoTransmissionsOneCopyLost:
      for (uint32_t i = 0; i < n; ++i)
        if (i != n / 2) feed.push_back(&packets[i]);
      // The second round brings the packet the first lacked; the other n - 1 arrive twice.
      for (uint32_t i = 0; i < n; ++i) feed.push_back(&packets[i]);
      break;
  }
  for (const auto* pk : feed) r.add(pk->data(), size);
  EXPECT_EQ(r.isComplete(), expectComplete);
  if (!expectComplete) {
    EXPECT_EQ(r.getNumReceived(), n - 1);
    return;
  }
  EXPECT_EQ(r.getNumReceived(), n);
  char* data = nullptr;
  // 99 is a sentinel that getData must overwrite, down to 0 for an empty message.
  uint32_t length = 99;
  r.getData(&data, &length);
  ASSERT_EQ(length, c.length);
  // sameBytes, because data may be null when the length is zero.
  EXPECT_TRUE(testmsg::sameBytes(data, message.data(), length));
}

std::vector<ReassemblyCase> reassemblyCases() {
  std::vector<ReassemblyCase> v;
  // 5 lengths times 5 sizes times 4 orders gives 100 cases; 991 and 992 lie either side of one
  // payload at size 1024.
  for (uint32_t length : {0u, 1u, 991u, 992u, 2000u})
    for (uint32_t size : {100u, 128u, 1024u, 8192u, 9000u})
      for (Order o : {Order::Forward, Order::ReversedTwice, Order::MissingOne, Order::TwoTransmissionsOneCopyLost})
        v.push_back({length, size, o});
  return v;
}

std::string reassemblyName(const ::testing::TestParamInfo<ReassemblyCase>& p) {
  // Indexed by the Order value, so this list must follow the enum's order.
  static const char* const kOrders[] = {"Forward", "ReversedTwice", "MissingOne", "TwoTransmissions"};
  char name[64];
  std::snprintf(name, sizeof name, "L%u_P%u_%s", p.param.length, p.param.packetSizeSet,
                kOrders[static_cast<int>(p.param.order)]);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, Reassembly, ::testing::ValuesIn(reassemblyCases()), reassemblyName);

std::string hex(const char* p, size_t n) {
  std::string s;
  // Two hex digits and the terminating null.
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(p[i]));
    s += b;
  }
  return s;
}

// A 2000-byte message at packet size 1024: three packets of 991, 991 and 18 bytes.
TEST(WireForm, TwoThousandBytesToTheByte) {
  zePacketizer p;
  const std::vector<char> message = testmsg::make(1, 2000);
  const Packets packets = cut(p, message);
  ASSERT_EQ(packets.size(), 3u);
  const char* expected[] = {
      "FDFDFDFD" "DFDFDFDF" "EEEEEEEE" "01000000" "03000000" "00000000" "00000000" "DF030000" "00",
      "FDFDFDFD" "DFDFDFDF" "EEEEEEEE" "01000000" "03000000" "01000000" "DF030000" "DF030000" "00",
      "FDFDFDFD" "DFDFDFDF" "EEEEEEEE" "01000000" "03000000" "02000000" "BE070000" "12000000" "00",
  };
  // Payloads start at multiples of 991; the third carries the last 2000 - 1982 = 18 bytes.
  const uint32_t offsets[] = {0, 991, 1982}, lengths[] = {991, 991, 18};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(packets[i].size(), 1024u);
    EXPECT_EQ(hex(packets[i].data(), 33), expected[i]) << i;
    EXPECT_EQ(std::memcmp(packets[i].data() + 33, message.data() + offsets[i], lengths[i]), 0);
  }
  // After the header and the 18 payload bytes, from byte 33 + 18 = 51 on, the last packet is
  // zero-filled.
  EXPECT_TRUE(std::all_of(packets[2].begin() + 51, packets[2].end(), [](char b) { return b == 0; }));

  MulticastMessageHeader h;
  h.streamId = 0x1930ACBE;
  h.serial = 1;
  h.totalLength = 2000;
  h.packetSize = 1024;
  h.numPackets = 3;
  char bytes[64];
  h.write(bytes);
  // The message header takes 64 bytes on the wire, its last 32 all zero.
  EXPECT_EQ(hex(bytes, 64), "FDFDFDFD" "DFDFDFDF" "AAAAAAAA" "BEAC3019" "01000000" "D0070000" "00040000"
                            "03000000" + std::string(64, '0'));
  MulticastMessageHeader back;
  ASSERT_TRUE(back.read(bytes, 64));
  EXPECT_EQ(back.totalLength, 2000u);
  // read refuses a buffer one byte shorter than the header.
  EXPECT_FALSE(back.read(bytes, 63));

  // Serials follow on; the next message is 2.
  p.packetize(message.data(), 10);
  EXPECT_EQ(p.getSerial(), 2u);
}

// Packets the message announced by begin cannot hold are refused whole.
TEST(ReassemblerGuards, RefusesWhatDoesNotFit) {
  zePacketizer p;
  const std::vector<char> message = testmsg::make(2, 2000);
  Packets packets = cut(p, message);
  zeReassembler r;
  // begin announces the message the packets came from: serial 1, 2000 bytes in 3 packets of 1024.
  ASSERT_TRUE(r.begin(1, 2000, 3, 1024));
  // Writes a little-endian field of the packet header: offset 12 holds the serial, 20 the index,
  // 24 the fragment offset and 28 the fragment length.
  auto field = [](std::vector<char>& pk, int at, uint32_t v) { ze::putLE32(pk.data() + at, v); };
  // Each case breaks one field of the last packet, which holds 18 bytes at offset 1982: length 19
  // ends at 2001, past the total; a 40-byte datagram holds just 7 bytes after its header; 992
  // exceeds the 991-byte payload.
  struct Case { const char* what; int field; uint32_t value; uint32_t datagram; } cases[] = {
      {"other serial", 12, 2, 1024},
      {"index equal to the count", 20, 3, 1024},
      {"offset past the total", 24, 2001, 1024},
      {"offset plus length wraps", 24, 0xFFFFFFF0u, 1024},
      {"length past the total", 28, 19, 1024},
      {"fragment longer than the datagram received", 28, 18, 40},
      {"fragment longer than a packet's payload", 28, 992, 1024},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so exactly one field differs from a valid packet.
    std::vector<char> pk = packets[2];
    field(pk, c.field, c.value);
    EXPECT_FALSE(r.add(pk.data(), c.datagram)) << c.what;
  }
  // Refused packets leave no trace in the count.
  EXPECT_EQ(r.getNumReceived(), 0u);
  EXPECT_TRUE(r.add(packets[2].data(), 1024));
  EXPECT_FALSE(r.add(packets[2].data(), 1024));  // repeated

  // Each header breaks one rule: the count must equal the rounded-up division (3 for 2000 bytes at
  // 1024), the size must lie in 128..8192, the length must not pass the cap set below.
  struct Header { const char* what; uint32_t length, count, size; } headers[] = {
      {"count too small", 2000, 2, 1024}, {"count too large", 2000, 4, 1024},
      {"empty with a packet", 0, 1, 1024}, {"bytes without packets", 5, 0, 1024},
      {"packet size 9000", 2000, 1, 9000}, {"packet size 127", 10, 1, 127},
      {"above the cap", 1001, 2, 1024},
  };
  r.setMaximumLength(1000);
  for (const Header& h : headers) EXPECT_FALSE(r.begin(7, h.length, h.count, h.size)) << h.what;
  EXPECT_FALSE(r.isComplete());
  // A message of no bytes and no packets is complete as soon as it begins.
  EXPECT_TRUE(r.begin(7, 0, 0, 1024));
  EXPECT_TRUE(r.isComplete());
}

// A large message's pages go back to the system once it is used, and the
// buffer still rebuilds the next; a message in progress or a small one keeps
// its bytes.
TEST(ReassemblerMemory, LargeMessageGivesItsPagesBackOnceUsed) {
  zePacketizer p;
  p.setPacketSize(8192);
  zeReassembler r;
  // Adds all packets but the last, calls releaseData while the message is incomplete, then adds
  // the last; the message must still come out whole.
  auto feed = [&](const std::vector<char>& message) {
    const Packets packets = cut(p, message);
    const uint32_t n = static_cast<uint32_t>(packets.size());
    ASSERT_TRUE(r.begin(p.getSerial(), static_cast<uint32_t>(message.size()), n, 8192));
    for (uint32_t i = 0; i + 1 < n; ++i) ASSERT_TRUE(r.add(packets[i].data(), 8192));
    r.releaseData();  // in progress: kept
    ASSERT_TRUE(r.add(packets[n - 1].data(), 8192));
  };
  auto holds = [&](const std::vector<char>& message) {
    char* data = nullptr;
    uint32_t length = 0;
    r.getData(&data, &length);
    return length == message.size() && std::memcmp(data, message.data(), length) == 0;
  };
  const uint32_t large = zePageBuffer::kLarge + 12345;
  // Two rounds: the second shows the buffer, its pages given back, still rebuilds a message.
  for (uint32_t index : {1u, 2u}) {
    const std::vector<char> message = testmsg::make(index, large);
    feed(message);
    ASSERT_TRUE(r.isComplete());
    EXPECT_TRUE(holds(message)) << index;
    const size_t used = residentBytes();
    r.releaseData();
    // Resident memory must fall by at least the message length minus 1 MiB of slack.
    EXPECT_LE(residentBytes() + large - (1u << 20), used) << index;
    EXPECT_GE(r.getCapacity(), large) << "the buffer stays for the next message";
  }
  // A 2000-byte message fits one 8192-byte packet; releaseData after it completes must keep its
  // bytes.
  zeReassembler small;
  const std::vector<char> message = testmsg::make(3, 2000);
  const Packets packets = cut(p, message);
  ASSERT_TRUE(small.begin(p.getSerial(), 2000, 1, 8192));
  ASSERT_TRUE(small.add(packets[0].data(), 8192));
  small.releaseData();
  char* data = nullptr;
  uint32_t length = 0;
  small.getData(&data, &length);
  ASSERT_EQ(length, 2000u);
  EXPECT_EQ(std::memcmp(data, message.data(), 2000), 0);
}

// Bytes no accepted fragment covered read as zero, also where an earlier message lay.
TEST(ReassemblerGuards, UncoveredBytesReadAsZero) {
  zePacketizer p;
  zeReassembler r;
  // The first message fills the buffer with 'x', so any uncovered byte left uncleared would read
  // as 'x'.
  const Packets full = cut(p, std::vector<char>(2000, 'x'));
  ASSERT_TRUE(r.begin(p.getSerial(), 2000, 3, 1024));
  for (const auto& pk : full) ASSERT_TRUE(r.add(pk.data(), 1024));

  Packets next = cut(p, testmsg::make(3, 2000));
  ASSERT_TRUE(r.begin(p.getSerial(), 2000, 3, 1024));
  // Packet 0's first five payload bytes now land at 10..14, leaving 0..9 and 15..990 covered by no
  // fragment.
  ze::putLE32(next[0].data() + 24, 10);  // packet 0 carries 5 bytes at offset 10
  ze::putLE32(next[0].data() + 28, 5);
  for (const auto& pk : next) ASSERT_TRUE(r.add(pk.data(), 1024));
  ASSERT_TRUE(r.isComplete());
  char* data = nullptr;
  uint32_t length = 0;
  r.getData(&data, &length);
  const std::vector<char> want = testmsg::make(3, 2000);
  for (uint32_t i = 0; i < 991; ++i) {
    const char expected = i >= 10 && i < 15 ? want[i - 10] : 0;
    ASSERT_EQ(data[i], expected) << i;
  }
  // Packets 1 and 2 cover bytes 991..1999 as usual.
  EXPECT_TRUE(testmsg::sameBytes(data + 991, want.data() + 991, 1009));
}

// A header announces what it likes: the buffer follows the fragments that
// arrive, and one out of place clears no more than its own place.
TEST(ReassemblerGuards, MemoryFollowsTheFragmentsNotTheAnnouncement) {
  // 64 MiB is announced, yet each message gets only two fragments: 5 bytes at offset 10 in packet
  // 0, and packet 1 in its place.
  constexpr uint32_t kAnnounced = 64u << 20, kSize = 1024, kPayload = kSize - 33;
  zeReassembler r;
  auto packet = [](uint32_t serial, uint32_t index, uint32_t offset, uint32_t length) {
    std::vector<char> pk(kSize, 'p');
    MulticastPacketHeader h;
    h.serial = serial;
    h.numPackets = packetsFor(kAnnounced, kSize);
    h.packetIndex = index;
    h.fragmentOffset = offset;
    h.fragmentLength = length;
    h.write(pk.data());
    return pk;
  };
  // A hundred messages begun and left incomplete, so growth that followed the announcement would
  // show.
  for (uint32_t serial = 1; serial <= 100; ++serial) {
    ASSERT_TRUE(r.begin(serial, kAnnounced, packetsFor(kAnnounced, kSize), kSize));
    EXPECT_TRUE(r.add(packet(serial, 0, 10, 5).data(), kSize)) << "out of place";
    EXPECT_TRUE(r.add(packet(serial, 1, kPayload, kPayload).data(), kSize)) << "in place";
  }
  // 4 * 991 = 3964 bytes, far below the 64 MiB announced.
  EXPECT_LE(r.getCapacity(), 4 * kPayload);
  char* data = nullptr;
  // Set to 1 so that getData must write the 0.
  uint32_t length = 1;
  r.getData(&data, &length);
  EXPECT_EQ(length, 0u) << "an incomplete message has no bytes to give";
}

}  // namespace
