#include "zemessagereader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "row_name.h"
#include "test_support.h"
#include "zefmtdata.h"
#include "zepacketizer.h"
#include "zerecentneed.h"

namespace {

using Datagram = std::vector<char>;

// The sender of the datagrams taken next.
struct FixedSender : zeMessageReader::SenderSource {
  zeString address = "198.18.0.7";
  uint16_t port = 5000;
  zeString getSenderAddress() const override { return address; }
  zeSenderId getSenderId() const override { return testmsg::senderId(address.c_str(), port); }
};

Datagram header(uint32_t stream, uint32_t serial, uint32_t length, uint32_t size, uint32_t count) {
  MulticastMessageHeader h;
  h.streamId = stream;
  h.serial = serial;
  h.totalLength = length;
  h.packetSize = size;
  h.numPackets = count;
  Datagram d(64);
  h.write(d.data());
  return d;
}

// A well-formed message: header then packets, the last one flagged.
std::vector<Datagram> message(uint32_t stream, uint32_t index, uint32_t length, uint32_t size = 1024) {
  static zePacketizer p;
  p.setPacketSize(size);
  const std::vector<char> m = testmsg::make(index, length);
  p.packetize(m.data(), length);
  std::vector<Datagram> out{header(stream, p.getSerial(), length, size, p.getNumPackets())};
  for (uint32_t i = 0; i < p.getNumPackets(); ++i) out.emplace_back(p.getPacket(i), p.getPacket(i) + size);
  if (!out.empty() && out.size() > 1) out.back()[32] = 1;
  return out;
}

void setField(Datagram& d, int at, uint32_t v) { ze::putLE32(d.data() + at, v); }

struct Row {
  const char* what;
  std::vector<Datagram> datagrams;
  uint32_t delivered;
  uint32_t lostMessages;
  uint32_t lostPackets;
  uint32_t dropped = 0;
  uint32_t cap = zeReassembler::kDefaultMaximumLength;
};

std::vector<Row> rows() {
  constexpr uint32_t S = 0x1930ACBE;
  std::vector<Row> v;
  auto tamper = [](std::vector<Datagram> m, size_t which, int at, uint32_t value) {
    setField(m[which], at, value);
    return m;
  };
  v.push_back({"intact message", message(S, 1, 2000), 1, 0, 0});
  // A packet that does not fit is dropped, its last-packet flag with it: the
  // message stays in progress, neither delivered nor lost.
  v.push_back({"fragment offset past the total", tamper(message(S, 1, 2000), 3, 24, 2001), 0, 0, 0, 1});
  v.push_back({"fragment offset plus length wraps", tamper(message(S, 1, 2000), 3, 24, 0xFFFFFFF0u), 0, 0, 0, 1});
  v.push_back({"fragment longer than the packet", tamper(message(S, 1, 2000), 2, 28, 1000), 0, 1, 1, 1});
  {
    std::vector<Datagram> m = message(S, 1, 2000);
    m[2].resize(600);  // a datagram shorter than the packet size announced
    v.push_back({"datagram shorter than the packet size", m, 0, 1, 1, 1});
  }
  v.push_back({"packet count not matching length", tamper(message(S, 1, 2000), 0, 28, 2), 0, 0, 0});
  v.push_back({"empty message announcing a packet", {header(S, 9, 0, 1024, 1)}, 0, 0, 0});
  v.push_back({"length without packets", {header(S, 9, 5, 1024, 0)}, 0, 0, 0});
  v.push_back({"packet size above 8192", tamper(message(S, 1, 2000), 0, 24, 9000), 0, 0, 0});
  v.push_back({"packet size below 128", tamper(message(S, 1, 2000), 0, 24, 100), 0, 0, 0});
  v.push_back({"length above the cap", message(S, 1, 2000), 0, 0, 0, 0, 1999});
  v.push_back({"length at the cap", message(S, 1, 2000), 1, 0, 0, 0, 2000});
  v.push_back({"huge length, consistent count", {header(S, 9, 0xFFFFFFF0u, 8192, packetsFor(0xFFFFFFF0u, 8192))}, 0, 0, 0});
  {
    // The next header arrives after one packet of a three-packet message.
    std::vector<Datagram> a = message(S, 1, 2000), b = message(S, 2, 500);
    v.push_back({"header while reading starts the next message", {a[0], a[1], b[0], b[1]}, 1, 1, 2});
  }
  v.push_back({"empty message complete at once", {header(S, 9, 0, 1024, 0)}, 1, 0, 0});
  v.push_back({"other stream id skipped", message(0x33334608, 1, 100), 0, 0, 0});
  {
    std::vector<Datagram> m = message(S, 1, 2000);
    m.erase(m.begin() + 2);
    v.push_back({"missing middle packet, flagged last", m, 0, 1, 1});
  }
  {
    const std::vector<Datagram> whole = message(S, 1, 2000);
    std::vector<Datagram> m(whole.begin(), whole.begin() + 2);
    m.emplace_back(64, 0x5A);
    m.insert(m.end(), whole.begin() + 2, whole.end());
    v.push_back({"other datagram while reading", m, 1, 0, 0, 1});
  }
  {
    // Junk of every kind between the packets: the message goes on.
    const std::vector<Datagram> m = message(S, 1, 3000);
    Datagram wrongKind = m[1];
    setField(wrongKind, 8, 0x12345678);
    Datagram foreignFlagged = message(S, 7, 2000)[3];  // another message's flagged last packet
    const std::vector<Datagram> junk = {Datagram(),
                                        Datagram(1, 'x'),
                                        Datagram(1024, 0x5A),
                                        wrongKind,
                                        foreignFlagged,
                                        Datagram(8192, 0),
                                        header(S, 9, 2000, 9000, 1),       // refused header
                                        header(0x33334608, 9, 100, 1024, 1),  // another stream's
                                        header(S, 9, 0xFFFFFFF0u, 8192, 3)};  // a lying count
    std::vector<Datagram> mixed{m[0]};
    for (size_t i = 1; i < m.size(); ++i) {
      mixed.insert(mixed.end(), junk.begin(), junk.end());
      mixed.push_back(m[i]);
    }
    v.push_back({"junk between every packet", mixed, 1, 0, 0, uint32_t(junk.size() * (m.size() - 1))});
  }
  v.push_back({"packets without a header", {message(S, 1, 2000)[1]}, 0, 0, 0});
  return v;
}

class MalformedDatagrams : public ::testing::TestWithParam<Row> {};

TEST_P(MalformedDatagrams, AreSkippedAndCounted) {
  const Row& row = GetParam();
  zeMessageReader reader(0x1930ACBE);
  reader.setMaximumMessageLength(row.cap);
  const FixedSender sender;
  uint32_t delivered = 0;
  for (const Datagram& d : row.datagrams) {
    if (!reader.take(d.data(), static_cast<uint32_t>(d.size()), sender)) continue;
    ++delivered;
    char* data = nullptr;
    uint32_t length = 0;
    reader.getMessage(&data, &length);
    ASSERT_NE(data, nullptr);
    const long index = testmsg::indexOf(data, length);
    const std::vector<char> want = testmsg::make(static_cast<uint32_t>(index < 0 ? 0 : index), length);
    EXPECT_TRUE(testmsg::sameBytes(data, want.data(), length)) << row.what;
  }
  EXPECT_EQ(delivered, row.delivered) << row.what;
  EXPECT_EQ(reader.getNumReceivedMessages(), row.delivered) << row.what;
  EXPECT_EQ(reader.getNumLostMessages(), row.lostMessages) << row.what;
  EXPECT_EQ(reader.getNumLostPackets(), row.lostPackets) << row.what;
  EXPECT_EQ(reader.getNumDroppedDatagrams(), row.dropped) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedDatagrams, ::testing::ValuesIn(rows()), rowName<Row>);

// Every message a sender sent and a reader did not deliver counts once: given up
// incomplete (lost) or never begun, its header lost (missed), which the serials
// of the headers that came show. Row by row a loss pattern over a run of
// messages of three packets each, as they arrive.
// A sender: an address and the port of its socket.
struct From {
  From(const char* a = "198.18.0.7", uint16_t p = 5000) : address(a), port(p) {}
  const char* address;
  uint16_t port;
};

struct Arrival {
  Datagram datagram;
  From from;
  uint32_t pauseMs = 0;  // after the datagram before it (messages come 33 ms apart besides)
};

// A reader whose clock the test moves.
struct TimedReader : zeMessageReader {
  using zeMessageReader::zeMessageReader;
  uint32_t now = 1;
  uint32_t clockMs() const override { return now; }
};

constexpr uint32_t kFrameMs = 33;

// Message `serial` of `stream` from `from` as its sender puts it on the wire:
// the header, then its three packets as often as `transmissions` says, the
// last packet of the last round flagged. `keep` chooses which of those
// datagrams arrive (by their place in that order).
std::vector<Arrival> onWire(uint32_t serial, uint32_t transmissions = 1, std::function<bool(size_t)> keep = {},
                            From from = {}, uint32_t stream = 0x29099137) {
  zePacketizer p;
  const std::vector<char> m = testmsg::make(serial, 2500);
  p.packetize(m.data(), 2500);
  std::vector<Datagram> all{header(stream, serial, 2500, 1024, p.getNumPackets())};
  for (uint32_t t = 1; t <= transmissions; ++t)
    for (uint32_t i = 0; i < p.getNumPackets(); ++i) {
      Datagram d(p.getPacket(i), p.getPacket(i) + 1024);
      setField(d, 12, serial);
      d[32] = t == transmissions && i + 1 == p.getNumPackets() ? 1 : 0;
      all.push_back(d);
    }
  std::vector<Arrival> out;
  for (size_t k = 0; k < all.size(); ++k)
    if (!keep || keep(k)) out.push_back({all[k], from});
  return out;
}

std::function<bool(size_t)> without(std::initializer_list<size_t> lost) {
  const std::vector<size_t> gone(lost);
  return [gone](size_t k) { return std::find(gone.begin(), gone.end(), k) == gone.end(); };
}

struct LossRow {
  const char* what;
  std::vector<std::vector<Arrival>> messages;  // in the order they arrive
  uint32_t delivered, lost, missed;
  uint32_t stream = 0x29099137;  // the reader's
  int64_t lostPackets = -1;      // not checked when negative
};

// Messages first .. last, in order, each whole unless `change` gives its arrivals.
std::vector<std::vector<Arrival>> run(uint32_t first, uint32_t last,
                                      std::function<std::vector<Arrival>(uint32_t)> change = {}) {
  std::vector<std::vector<Arrival>> v;
  for (uint32_t s = first;; ++s) {
    v.push_back(change ? change(s) : onWire(s));
    if (s == last) break;
  }
  return v;
}

std::vector<LossRow> lossRows() {
  const auto headerLost = without({0});
  std::vector<LossRow> v;
  v.push_back({"nothing lost", run(1, 6), 6, 0, 0});
  v.push_back({"header lost", run(1, 6, [&](uint32_t s) { return onWire(s, 1, s == 3 ? headerLost : nullptr); }),
               5, 0, 1});
  v.push_back({"headers of two apart lost",
               run(1, 8, [&](uint32_t s) { return onWire(s, 1, s == 3 || s == 6 ? headerLost : nullptr); }), 6, 0,
               2});
  v.push_back({"tail lost", run(1, 6, [](uint32_t s) { return onWire(s, 1, s == 3 ? without({3}) : nullptr); }), 5,
               1, 0});
  v.push_back({"middle packet lost", run(1, 6, [](uint32_t s) { return onWire(s, 1, s == 3 ? without({2}) : nullptr); }),
               5, 1, 0});
  v.push_back({"whole messages lost",
               run(1, 8, [](uint32_t s) { return s == 3 || s == 4 || s == 5 ? std::vector<Arrival>{} : onWire(s); }), 5,
               0, 3});
  v.push_back({"header and tail of neighbours lost",
               run(1, 6, [&](uint32_t s) { return onWire(s, 1, s == 3 ? headerLost : s == 4 ? without({3}) : nullptr); }),
               4, 1, 1});
  v.push_back({"sent twice, a packet of each round lost",
               run(1, 6, [](uint32_t s) { return onWire(s, 2, s == 3 ? without({1, 5}) : nullptr); }), 6, 0, 0});
  v.push_back({"sent twice, nothing lost", run(1, 6, [](uint32_t s) { return onWire(s, 2); }), 6, 0, 0});
  v.push_back({"sent twice, header lost", run(1, 6, [&](uint32_t s) { return onWire(s, 2, s == 3 ? headerLost : nullptr); }),
               5, 0, 1});
  v.push_back({"sent twice, a packet lost in both rounds",
               run(1, 6, [](uint32_t s) { return onWire(s, 2, s == 3 ? without({2, 5}) : nullptr); }), 5, 1, 0});
  v.push_back({"serials wrap", run(0xFFFFFFFDu, 2), 6, 0, 0});
  v.push_back({"serials wrap, the message at 0 lost",
               run(0xFFFFFFFDu, 2, [&](uint32_t s) { return onWire(s, 1, s == 0 ? headerLost : nullptr); }), 5, 0, 1});
  {
    // The sender started again: its serials from 1.
    auto m = run(1000, 1003);
    for (auto& again : run(1, 3)) m.push_back(again);
    v.push_back({"sender restarts", m, 7, 0, 0});
    auto lossy = run(1000, 1003);
    for (auto& again : run(1, 4, [&](uint32_t s) { return onWire(s, 1, s == 2 ? headerLost : nullptr); }))
      lossy.push_back(again);
    v.push_back({"sender restarts, then a header lost", lossy, 7, 0, 1});
  }
  {
    // A header that comes after the next message's: none missing once it came.
    auto m = run(1, 5);
    std::swap(m[2], m[3]);
    v.push_back({"message overtaken", m, 5, 0, 0});
  }
  {
    // Another sender on the port, its serials far from the first's.
    auto m = run(50, 53);
    for (uint32_t s = 7000; s <= 7004; ++s) m.push_back(onWire(s, 1, s == 7002 ? headerLost : nullptr, "198.18.0.8"));
    v.push_back({"new sender on the port", m, 8, 0, 1});
  }
  {
    // A reader of every stream: each stream's serials count on their own.
    std::vector<std::vector<Arrival>> m;
    for (uint32_t s = 1; s <= 4; ++s) {
      m.push_back(onWire(s, 1, {}, "198.18.0.7", 0x1930ACBE));
      m.push_back(onWire(500 + s, 1, {}, "198.18.0.7", 0x33334608));
    }
    v.push_back({"streams interleaved", m, 8, 0, 0, 0});
  }
  {
    // A serial leaping past any real loss (a forged header): no count, and the
    // sender's next serials count as before.
    auto m = run(1, 3);
    m.push_back(onWire(3 + zeSerialGaps::kMaxGap + 2));
    for (auto& next : run(4, 7, [&](uint32_t s) { return onWire(s, 1, s == 5 ? headerLost : nullptr); }))
      m.push_back(next);
    v.push_back({"serial leaps far ahead", m, 7, 0, 1});
  }
  {
    // All lost for ten minutes at 100 messages a second.
    auto m = run(1, 2);
    m.push_back(onWire(2 + 60001));
    m.back()[0].pauseMs = 600000;
    m.push_back(onWire(2 + 60002));
    v.push_back({"everything lost for ten minutes", m, 4, 0, 60000});
  }
  return v;
}

// What a peer that is not the stream's sender sends on the port, and a second
// sender on the same host: the counts move by what the stream lost, a message
// that a header cut short at most, however many such headers come.
std::vector<LossRow> hostileRows() {
  const From forger("198.18.0.7", 5999);  // the sender's host, another socket
  // A forged header of no packets: it ends the message in progress.
  const auto forged = [](uint32_t serial, From from) {
    return std::vector<Arrival>{{header(0x29099137, serial, 2500, 1024, 3), from}};
  };
  // An empty message: the header alone, delivered at once.
  const auto empty = [](uint32_t serial, From from = {}) {
    return std::vector<Arrival>{{header(0x29099137, serial, 0, 1024, 0), from}};
  };
  std::vector<LossRow> v;
  for (const auto& [what, from, serial] :
       {std::tuple{"forged older serial from the sender's host", forger, 0u},
        std::tuple{"forged older serial from the sender's own address and port", From(), 0u},
        std::tuple{"forged serial a few ahead", From(), 142u},
        std::tuple{"forged serial far ahead", From(), 139u + 60000}}) {
    auto m = run(1, 139);
    m.push_back(forged(serial, from));
    for (auto& next : run(140, 144)) m.push_back(next);
    v.push_back({what, m, 144, 0, 0, 0x29099137, 0});
  }
  {
    // Its forged message is given up with the next real header, and is no loss.
    auto m = run(1, 139);
    std::vector<Arrival> cut = onWire(140);
    cut.insert(cut.begin() + 2, forged(0, From())[0]);
    m.push_back(cut);
    for (auto& next : run(141, 143)) m.push_back(next);
    v.push_back({"forged header within a message", m, 142, 1, 0, 0x29099137, 2});
  }
  {
    // One after every message of a long stream, each gap as long as one counts.
    std::vector<std::vector<Arrival>> m;
    for (uint32_t s = 70000; s < 70000 + 32800; ++s) {
      m.push_back(empty(s));
      m.push_back(forged(s - zeSerialGaps::kMaxGap, From()));
    }
    m.push_back(empty(70000 + 32800));
    v.push_back({"32,800 forged older headers", m, 32801, 0, 0});
  }
  {
    // Two senders on one host, one group and port, their serials 1,000 apart.
    std::vector<std::vector<Arrival>> m;
    for (uint32_t s = 1; s <= 100; ++s) {
      m.push_back(onWire(s, 1, {}, From("198.18.0.7", 5000)));
      m.push_back(onWire(1000 + s, 1, {}, From("198.18.0.7", 5001)));
    }
    v.push_back({"two senders on one host", m, 200, 0, 0});
  }
  {
    // Another sender's packet with the serial and place of one in progress is
    // none of its: the message's own packet fills that place.
    auto m = run(1, 3);
    std::vector<Arrival> mixed = onWire(4);
    Arrival foreign = onWire(7)[2];
    setField(foreign.datagram, 12, 4);
    foreign.from = From("198.18.0.7", 5001);
    mixed.insert(mixed.begin() + 2, foreign);
    m.push_back(mixed);
    for (auto& next : run(5, 6)) m.push_back(next);
    v.push_back({"another sender's packet within a message", m, 6, 0, 0, 0x29099137, 0});
  }
  {
    // Gaps as large as counted, again and again: the count stops at an int's largest.
    std::vector<std::vector<Arrival>> m;
    uint32_t s = 1;
    for (int i = 0; i < 32800; ++i, s += zeSerialGaps::kMaxGap + 1) {
      m.push_back(empty(s));
      m.back()[0].pauseMs = 70000;  // at 1,000 messages a second at most
      m.push_back(empty(s + 1));
    }
    m.push_back(empty(s));
    v.push_back({"missed messages beyond an int", m, 65601, 0, 0x7FFFFFFF});
  }
  {
    // Forged headers 2 ms apart, each going on from the one before by as
    // many as a gap counts, are taken for a stream: each but the last counts
    // its message lost, and its gap what 2 ms allow (the first what the time
    // since the stream's last header allows); the stream then comes back.
    auto m = run(1, 139);
    std::vector<Arrival> chain;
    for (uint32_t k = 1; k <= 1000; ++k)
      chain.push_back({header(0x29099137, 139 + k * (zeSerialGaps::kMaxGap + 1), 2500, 1024, 3), From(), 2});
    m.push_back(chain);
    for (auto& next : run(140, 144)) m.push_back(next);
    v.push_back({"a run of forged headers going on from one another", m, 144, 999, (kFrameMs + 4) + 998 * 2});
  }
  return v;
}

void PrintTo(const LossRow& row, std::ostream* os) { *os << row.what; }

class MessageLoss : public ::testing::TestWithParam<LossRow> {};

TEST_P(MessageLoss, CountsEachMessageNotDeliveredOnce) {
  const LossRow& row = GetParam();
  TimedReader reader(row.stream);
  FixedSender sender;
  uint32_t delivered = 0;
  for (const auto& message : row.messages) {
    reader.now += kFrameMs;
    for (const Arrival& a : message) {
      reader.now += a.pauseMs;
      sender.address = a.from.address;
      sender.port = a.from.port;
      if (!reader.take(a.datagram.data(), static_cast<uint32_t>(a.datagram.size()), sender)) continue;
      ++delivered;
      char* data = nullptr;
      uint32_t length = 0;
      reader.getMessage(&data, &length);
      const long serial = testmsg::indexOf(data, length);  // each message carries its serial
      if (length == 0) continue;
      ASSERT_TRUE(serial >= 0 && testmsg::sameBytes(data, testmsg::make(uint32_t(serial), length).data(), length))
          << "message " << delivered << " delivered with another's bytes";
    }
  }
  EXPECT_EQ(delivered, row.delivered);
  EXPECT_EQ(reader.getNumReceivedMessages(), row.delivered);
  // The last message's loss shows only with the next header, as a listener's would.
  EXPECT_EQ(reader.getNumLostMessages(), row.lost);
  EXPECT_EQ(reader.getNumMissedMessages(), row.missed);
  if (row.lostPackets >= 0) {
    EXPECT_EQ(reader.getNumLostPackets(), uint64_t(row.lostPackets));
  }
  reader.resetStatistics();
  EXPECT_EQ(reader.getNumMissedMessages(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageLoss, ::testing::ValuesIn(lossRows()), rowName<LossRow>);
INSTANTIATE_TEST_SUITE_P(Hostile, MessageLoss, ::testing::ValuesIn(hostileRows()), rowName<LossRow>);

// After a reset (the receiver opened again) counting starts from the next
// header: what was sent meanwhile is no loss of this reader's.
TEST(MessageReader, ResetStartsCountingAnew) {
  zeMessageReader reader(0x29099137);
  FixedSender sender;
  auto deliver = [&](const std::vector<Arrival>& m) {
    for (const Arrival& a : m) reader.take(a.datagram.data(), static_cast<uint32_t>(a.datagram.size()), sender);
  };
  deliver(onWire(1));
  deliver(onWire(2));
  reader.resetStatistics();
  deliver(onWire(40));
  deliver(onWire(41));
  EXPECT_EQ(reader.getNumMissedMessages(), 0u);
  deliver(onWire(43));
  deliver(onWire(44));  // the gap counts once the stream goes on from 43
  EXPECT_EQ(reader.getNumMissedMessages(), 1u);
}

// A stream that stopped within a message, its flagged last packet lost, holds
// that message's buffer until enough quiet spells in a row give the message up;
// a packet between spells, as a stream paced to the slowest rate sends, keeps
// it going, whatever its packet size.
TEST(MessageReader, AMessageItsSenderStoppedWithinIsGivenUpWhenQuiet) {
  constexpr uint32_t kStream = 0x29099137;
  // The slowest rate sends a packet of 1 KB every 8.2 s, of 8 KB every 64.2 s.
  for (const uint32_t size : {1024u, 8192u}) {
    SCOPED_TRACE(size);
    const int spells = static_cast<int>(zeMessageReader::quietSpellsToGiveUp(size));
    EXPECT_GE(spells, static_cast<int>((size + 28) * 8 / zeMessageReader::kSlowestRate) + 1);
    zeMessageReader reader(kStream);
    FixedSender sender;
    auto take = [&](const Datagram& d) { return reader.take(d.data(), static_cast<uint32_t>(d.size()), sender); };
    auto quiet = [&](int n) {
      for (int i = 0; i < n; ++i) reader.idle();
    };
    const auto slow = message(kStream, 1, 200 * 1024, size);
    for (std::size_t i = 0; i + 1 < slow.size(); ++i) {
      take(slow[i]);
      quiet(spells - 1);
    }
    EXPECT_TRUE(take(slow.back())) << "a slowly paced message arrives whole";

    const auto cut = message(kStream, 2, 200 * 1024, size);
    for (std::size_t i = 0; i + 1 < cut.size(); ++i) take(cut[i]);
    quiet(spells - 1);
    EXPECT_GE(reader.getMessageCapacity(), 200u * 1024) << "kept while the message may go on";
    EXPECT_EQ(reader.getNumLostMessages(), 0u);
    quiet(1);
    EXPECT_LT(reader.getMessageCapacity(), zeRecentNeed::kWorthGivingBack);
    EXPECT_EQ(reader.getNumLostMessages(), 1u);
    EXPECT_FALSE(take(cut.back())) << "given up: its late last packet is a stray";
    const auto next = message(kStream, 3, 1000, size);
    for (const Datagram& d : next) take(d);
    EXPECT_EQ(reader.getNumReceivedMessages(), 2u);
  }
}

// Only a message's own datagrams keep it: whatever else comes between the
// quiet spells (junk, another message's packet, its packet from another
// sender, a header it does not take) leaves it to be given up as though
// nothing came. A repeat of one of its own packets keeps it.
TEST(MessageReader, OnlyItsOwnDatagramsKeepAQuietMessage) {
  constexpr uint32_t kStream = 0x29099137;
  constexpr uint32_t kSize = 8192;  // the longest wait
  const int spells = static_cast<int>(zeMessageReader::quietSpellsToGiveUp(kSize));
  using Make = std::function<Datagram(const std::vector<Datagram>&)>;
  const struct {
    const char* what;
    Make datagram;
    From from;
    bool keeps;
  } rows[] = {
      {"4 bytes of junk", [](const auto&) { return Datagram(4, 'j'); }, {}, false},
      {"a packet of another message",
       [](const auto& m) {
         Datagram d = m[1];
         setField(d, 12, ze::getLE32(d.data() + 12) + 9);
         return d;
       },
       {},
       false},
      {"its packet from another sender", [](const auto& m) { return m[1]; }, From("198.18.0.7", 5001), false},
      {"another stream's header", [](const auto&) { return header(0x33334608, 5, 100, 1024, 1); }, {}, false},
      {"a header it does not take", [](const auto&) { return header(kStream, 5, 2000, 9000, 1); }, {}, false},
      {"a repeat of its own packet", [](const auto& m) { return m[1]; }, {}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    zeMessageReader reader(kStream);
    FixedSender sender;
    const auto cut = message(kStream, 1, 200 * 1024, kSize);
    for (std::size_t i = 0; i + 1 < cut.size(); ++i) reader.take(cut[i].data(), uint32_t(cut[i].size()), sender);
    const Datagram between = row.datagram(cut);
    for (int i = 0; i < spells; ++i) {
      FixedSender other;
      other.address = row.from.address;
      other.port = row.from.port;
      reader.take(between.data(), uint32_t(between.size()), other);
      reader.idle();
    }
    if (row.keeps) {
      EXPECT_EQ(reader.getNumLostMessages(), 0u);
      EXPECT_GE(reader.getMessageCapacity(), 200u * 1024);
    } else {
      EXPECT_EQ(reader.getNumLostMessages(), 1u);
      EXPECT_LT(reader.getMessageCapacity(), zeRecentNeed::kWorthGivingBack);
    }
  }
}

TEST(MessageReader, RejectedSendersAndStreamZero) {
  zeMessageReader any(0);
  FixedSender sender;
  auto deliver = [&](zeMessageReader& r, const std::vector<Datagram>& m) {
    bool got = false;
    for (const Datagram& d : m) got = r.take(d.data(), static_cast<uint32_t>(d.size()), sender) || got;
    return got;
  };
  EXPECT_TRUE(deliver(any, message(0x1930ACBE, 1, 300)));
  EXPECT_TRUE(deliver(any, message(0x33334608, 2, 300)));

  any.addRejectionAddress("198.18.0.7");
  any.addRejectionAddress("");
  EXPECT_EQ(any.getNumRejectionAddress(), 1u);
  EXPECT_FALSE(deliver(any, message(0x1930ACBE, 3, 300)));
  EXPECT_STREQ(any.getSenderAddress().c_str(), "198.18.0.7");
  EXPECT_EQ(any.getNumLostMessages(), 0u);
  sender.address = "198.18.0.8";
  EXPECT_TRUE(deliver(any, message(0x1930ACBE, 4, 300)));
  EXPECT_STREQ(any.getRejectionAddress(0).c_str(), "198.18.0.7");
  EXPECT_EQ(any.getRejectionAddress(5).c_str(), nullptr);
  any.removeRejectionAddress(5);
  any.removeRejectionAddress(0);
  EXPECT_EQ(any.getNumRejectionAddress(), 0u);
  sender.address = "198.18.0.7";
  EXPECT_TRUE(deliver(any, message(0x1930ACBE, 5, 300)));
}

// A receiver that starts listening while a message is on its way (a desk
// joining a slow stream) reads none of it, but its packets flow: the stream
// counts as flowing, unless their sender is rejected; junk does not flow.
TEST(MessageReader, PacketsOfAMessageBegunBeforeListeningFlow) {
  constexpr uint32_t S = 0x1930ACBE;
  FixedSender sender;
  const std::vector<Datagram> m = message(S, 1, 5000);
  for (const bool rejected : {false, true}) {
    SCOPED_TRACE(rejected ? "rejected" : "accepted");
    zeMessageReader r(S);
    if (rejected) r.addRejectionAddress("198.18.0.7");
    const Datagram junk(1024, 'x');
    EXPECT_FALSE(r.take(junk.data(), static_cast<uint32_t>(junk.size()), sender));
    EXPECT_FALSE(r.flowedWithin(1000)) << "junk";
    for (size_t i = 1; i < m.size(); ++i)  // its header came before
      EXPECT_FALSE(r.take(m[i].data(), static_cast<uint32_t>(m[i].size()), sender));
    EXPECT_EQ(r.flowedWithin(1000), !rejected);
    EXPECT_EQ(r.getNumReceivedPackets(), 0u);
    EXPECT_EQ(r.getNumDroppedDatagrams(), 0u);
    EXPECT_EQ(r.getNumLostMessages(), 0u);
  }
}

}  // namespace
