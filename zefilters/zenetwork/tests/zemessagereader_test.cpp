#include "zemessagereader.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "zefmtdata.h"
#include "zepacketizer.h"

namespace {

using Datagram = std::vector<char>;

struct FixedSender : zeMessageReader::SenderSource {
  zeString address = "198.18.0.7";
  zeString getSenderAddress() const override { return address; }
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

std::string rowName(const ::testing::TestParamInfo<Row>& p) {
  std::string name = p.param.what;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedDatagrams, ::testing::ValuesIn(rows()), rowName);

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
