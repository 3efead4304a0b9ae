// Messages from a zeMessageSender to a zeMessageReceiver through the namespace.
#include "zemessagereceiver.h"
#include "zemessagesender.h"

#include "zefmtdata.h"
#include "zerecentneed.h"

#include <chrono>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace std::chrono_literals;
constexpr uint32_t kStream = 0x29099137;

using testmsg::Inbox;

void configure(zeMessageSender& s, zeMessageReceiver& r, uint16_t port) {
  s.setPort(port);
  r.setPort(port);
}

struct TransportCase {
  const char* name;
  uint32_t transmissions;
  bool callback;
  uint32_t packetSize;
  uint32_t maximumSize;  // of the random messages
  uint32_t rate;         // bit/s
};

class Transport : public ::testing::TestWithParam<TransportCase> {
 protected:
  void SetUp() override { REQUIRE_NAMESPACE(); }
};

// Messages of random sizes arrive intact and in order.
TEST_P(Transport, RandomMessagesArriveIntact) {
  const TransportCase c = GetParam();
  zeMessageSender sender(kStream);
  Inbox inbox;  // outlives the receiver, whose thread writes into it
  zeMessageReceiver receiver(kStream);
  configure(sender, receiver, testmsg::portOfThisTest());
  sender.setTransmissionCount(c.transmissions);
  sender.setPacketSize(c.packetSize);
  // The receiver's 8192-byte socket buffer holds only a few packets (about 19 small or
  // 7 of 1024 bytes on Linux), so the rate leaves the receiving thread some slack.
  sender.setMaximumTransmissionRate(c.rate);
  if (c.callback) receiver.setReceiveProc(&Inbox::proc, &inbox);
  ASSERT_TRUE(receiver.open());
  ASSERT_TRUE(sender.open());
  EXPECT_FALSE(receiver.isUnicast());

  std::mt19937 rng(c.packetSize + c.transmissions);
  std::vector<std::vector<char>> sent;
  for (uint32_t i = 0; i < 30; ++i) {
    const uint32_t size = i == 3 ? 0 : std::uniform_int_distribution<uint32_t>(4, c.maximumSize)(rng);
    sent.push_back(testmsg::make(i, size));
  }
  auto sending = std::async(std::launch::async, [&] {
    for (const auto& m : sent) EXPECT_TRUE(sender.send(m.data(), static_cast<uint32_t>(m.size())));
  });

  std::vector<std::vector<char>> got;
  if (c.callback) {
    EXPECT_TRUE(inbox.waitFor(sent.size(), 20s));
    char* data = nullptr;
    uint32_t length = 0;
    EXPECT_FALSE(receiver.receive(&data, &length));  // callback mode has no direct reads
    std::lock_guard<std::mutex> g(inbox.lock);
    got = inbox.messages;
  } else {
    // A watchdog closes the receiver should messages go missing.
    std::promise<void> done;
    auto watchdog = std::async(std::launch::async, [&, f = done.get_future()] {
      if (f.wait_for(20s) == std::future_status::timeout) {
        ADD_FAILURE() << "gave up waiting: lost " << receiver.getNumLostMessages() << " messages, "
                      << receiver.getNumLostPackets() << " packets, received " << receiver.getNumReceivedPackets();
        receiver.close();
      }
    });
    char* data = nullptr;
    uint32_t length = 0;
    while (got.size() < sent.size() && receiver.receive(&data, &length)) got.emplace_back(data, data + length);
    done.set_value();
  }
  sending.get();
  ASSERT_EQ(got.size(), sent.size()) << "lost " << receiver.getNumLostMessages() << " messages, "
                                      << receiver.getNumLostPackets() << " packets";
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(got[i] == sent[i]) << "message " << i;
  EXPECT_EQ(receiver.getNumLostMessages(), 0u);
  EXPECT_EQ(receiver.getPacketSize(), sender.getPacketSize());
  EXPECT_STREQ(receiver.getSenderAddress().c_str(), "198.18.0.1");
}

INSTANTIATE_TEST_SUITE_P(Modes, Transport,
                         ::testing::Values(TransportCase{"Direct_Once", 1, false, 1024, 12000, 4'000'000},
                                           TransportCase{"Direct_Twice_Small", 2, false, 128, 2000, 2'000'000},
                                           TransportCase{"Callback_Once_Large", 1, true, 8192, 30000, 4'000'000},
                                           TransportCase{"Callback_Twice", 2, true, 1024, 8000, 4'000'000}),
                         [](const auto& p) { return std::string(p.param.name); });

// Frames sent at the highest rates a sender may be given arrive, in order and soon:
// the pace neither stalls the sender nor outruns a receiver that keeps up.
TEST(HighRateTransport, EveryFrameArrives) {
  REQUIRE_NAMESPACE();
  for (const uint32_t rate : {1'000'000'000u, 2'000'000'000u, 4'294'967'294u, 4'294'967'295u}) {
    SCOPED_TRACE(rate);
    zeMessageSender sender(kStream);
    Inbox inbox;  // outlives the receiver, whose thread writes into it
    zeMessageReceiver receiver(kStream);
    configure(sender, receiver, testmsg::portOfThisTest());
    sender.setMaximumTransmissionRate(rate);
    receiver.setReceiveProc(&Inbox::proc, &inbox);
    ASSERT_TRUE(receiver.open());
    ASSERT_TRUE(sender.open());
    // A frame the receiver's first buffer holds whole: unpaced, its datagrams may all
    // wait there before the receiving thread gets to run.
    constexpr uint32_t kFrames = 20, kFrame = 100'000;
    for (uint32_t i = 0; i < kFrames; ++i) {
      const std::vector<char> m = testmsg::make(i, kFrame);
      ASSERT_TRUE(sender.send(m.data(), kFrame));
      ASSERT_TRUE(inbox.waitFor(i + 1, 5s)) << "frame " << i << ": lost " << receiver.getNumLostPackets()
                                            << " packets";
    }
    std::lock_guard<std::mutex> g(inbox.lock);
    for (uint32_t i = 0; i < kFrames; ++i) EXPECT_TRUE(inbox.messages[i] == testmsg::make(i, kFrame)) << i;
  }
}

// What the sender puts on the wire for one 2000-byte message, sent once and three times.
TEST(SenderWire, HeaderOnceThenPacketsWithOneFlag) {
  REQUIRE_NAMESPACE();
  const uint16_t port = testmsg::portOfThisTest();
  for (uint32_t count : {1u, 3u}) {
    zeMulticastGroup tap;
    ASSERT_TRUE(tap.open("234.5.6.7", port, 1, true, 1 << 20, zeMulticastGroup::modeReceive, false));
    zeMessageSender sender(0x1930ACBE);
    sender.setPort(port);
    sender.setTransmissionCount(count);
    ASSERT_TRUE(sender.open());
    const std::vector<char> m = testmsg::make(0, 2000);
    ASSERT_TRUE(sender.send(m.data(), 2000));
    EXPECT_EQ(sender.getNumSentPackets(), 3 * count);
    EXPECT_EQ(sender.getNumSentMessages(), 1u);

    std::vector<char> d(9000);
    int length = 0;
    tap.abortReceive(2000);
    ASSERT_EQ(tap.receiveDatagram(d.data(), 9000, &length), 1);
    ASSERT_EQ(length, 64);
    MulticastMessageHeader h;
    ASSERT_TRUE(h.read(d.data(), 64));
    EXPECT_EQ(h.streamId, 0x1930ACBEu);
    EXPECT_EQ(h.totalLength, 2000u);
    EXPECT_EQ(h.numPackets, 3u);
    for (uint32_t k = 0; k < 3 * count; ++k) {
      tap.abortReceive(2000);
      ASSERT_EQ(tap.receiveDatagram(d.data(), 9000, &length), 1);
      ASSERT_EQ(length, 1024);
      EXPECT_EQ(d[32], k + 1 == 3 * count ? 1 : 0) << k;
    }
  }
}

TEST(Receiver, RejectedSenderIsSkipped) {
  REQUIRE_NAMESPACE();
  zeMessageSender sender(kStream);
  Inbox inbox;  // outlives the receiver, whose thread writes into it
  zeMessageReceiver receiver(kStream);
  configure(sender, receiver, testmsg::portOfThisTest());
  receiver.setReceiveProc(&Inbox::proc, &inbox);
  receiver.addRejectionAddress("198.18.0.1");
  ASSERT_TRUE(receiver.open());
  ASSERT_TRUE(sender.open());
  const std::vector<char> m = testmsg::make(1, 3000);
  ASSERT_TRUE(sender.send(m.data(), 3000));
  EXPECT_FALSE(inbox.waitFor(1, 300ms));
  EXPECT_STREQ(receiver.getSenderAddress().c_str(), "198.18.0.1");
  receiver.removeAllRejectionAddress();
  ASSERT_TRUE(sender.send(m.data(), 3000));
  EXPECT_TRUE(inbox.waitFor(1, 5s));
}

TEST(Receiver, CloseFromAnotherThreadEndsADirectReceive) {
  REQUIRE_NAMESPACE();
  zeMessageReceiver receiver(kStream);
  receiver.setPort(testmsg::portOfThisTest());
  ASSERT_TRUE(receiver.open());
  auto reading = std::async(std::launch::async, [&] {
    char* data = nullptr;
    uint32_t length = 0;
    return receiver.receive(&data, &length);
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(receiver.close());
  ASSERT_EQ(reading.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(reading.get());
  EXPECT_FALSE(receiver.close());
}

// A message its sender stopped within is given up once none of its own
// datagrams came for the time it is waited for, however often other
// datagrams arrive: 4 bytes of junk every 100 ms neither keep it (nor the
// buffer it grew to hold its far end) nor hold back the owner's quiet procedure.
TEST(Receiver, JunkKeepsNoMessageItsSenderStoppedWithin) {
  REQUIRE_NAMESPACE();
  struct Watch {
    static void message(char*, uint32_t, void*) {}
    static void quiet(void* self) { static_cast<Watch*>(self)->spells.fetch_add(1); }
    std::atomic<int> spells{0};
  } watch;
  const uint16_t port = testmsg::portOfThisTest();
  zeMessageReceiver receiver(kStream);
  receiver.setPort(port);
  receiver.setReceiveProc(&Watch::message, &watch);
  receiver.setQuietProc(&Watch::quiet);
  ASSERT_TRUE(receiver.open());
  zeMulticastGroup peer;
  ASSERT_TRUE(peer.open(receiver.getAddress(), port, 1, true, 0, zeMulticastGroup::modeSend, false));

  // A header of 4 MiB in 1024-byte packets, and its last packet, unflagged.
  constexpr uint32_t kLength = 4u << 20;
  MulticastMessageHeader h;
  h.streamId = kStream;
  h.serial = 1;
  h.totalLength = kLength;
  h.packetSize = 1024;
  h.numPackets = packetsFor(kLength, 1024);
  std::vector<char> header(MulticastMessageHeader::kSize), last(1024);
  h.write(header.data());
  MulticastPacketHeader p;
  p.serial = 1;
  p.numPackets = h.numPackets;
  p.packetIndex = h.numPackets - 1;
  p.fragmentOffset = p.packetIndex * (1024 - MulticastPacketHeader::kSize);
  p.fragmentLength = kLength - p.fragmentOffset;
  p.write(last.data());
  ASSERT_EQ(peer.send(header.data(), int(header.size())), 1);
  ASSERT_EQ(peer.send(last.data(), int(last.size())), 1);

  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while ((receiver.getNumLostMessages() == 0 || watch.spells.load() < 2) && std::chrono::steady_clock::now() < deadline) {
    peer.send("junk", 4);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(receiver.getNumLostMessages(), 1u);
  EXPECT_GE(watch.spells.load(), 2) << "quiet spells while junk arrives";
  receiver.close();
  EXPECT_LT(receiver.getMessageCapacity(), zeRecentNeed::kWorthGivingBack);
}

// Two senders on one host, one group and port, their serials 1,000 apart,
// sending whole messages in turn: none lost, none counted missing.
TEST(Receiver, TwoSendersOnOneHostCountNoneMissing) {
  REQUIRE_NAMESPACE();
  const uint16_t port = testmsg::portOfThisTest();
  zeMessageSender a(kStream), b(kStream);
  for (zeMessageSender* s : {&a, &b}) {
    s->setPort(port);
    s->setMaximumTransmissionRate(0xFFFFFFFF);
    ASSERT_TRUE(s->open());
  }
  const std::vector<char> m = testmsg::make(1, 100);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(b.send(m.data(), 100));  // before the receiver listens
  Inbox inbox;  // outlives the receiver, whose thread writes into it
  zeMessageReceiver receiver(kStream);
  receiver.setPort(port);
  receiver.setReceiveProc(&Inbox::proc, &inbox);
  ASSERT_TRUE(receiver.open());
  size_t sent = 0;
  for (int round = 0; round < 50; ++round)
    for (zeMessageSender* s : {&a, &b}) {
      ASSERT_TRUE(s->send(m.data(), 100));
      ASSERT_TRUE(inbox.waitFor(++sent)) << sent;
    }
  EXPECT_EQ(receiver.getNumMissedMessages(), 0u);
  EXPECT_EQ(receiver.getNumLostMessages(), 0u);
}

// A send paced at 100 kbit/s would take minutes; close stops it at once.
TEST(Sender, CloseFromAnotherThreadStopsPacing) {
  REQUIRE_NAMESPACE();
  auto sender = std::make_unique<zeMessageSender>(kStream);
  sender->setPort(testmsg::portOfThisTest());
  sender->setMaximumTransmissionRate(100'000);
  ASSERT_TRUE(sender->open());
  // The group's first datagram shows the send under way (a thread may start late).
  zeMulticastGroup watch;
  ASSERT_TRUE(watch.open(sender->getAddress(), testmsg::portOfThisTest(), 1, true, 65536,
                         zeMulticastGroup::modeReceive, false));
  char first[64 * 1024];
  const auto underWay = [&] {
    watch.abortReceive(10'000);
    int length = 0;
    return watch.receiveDatagram(first, sizeof first, &length) == 1;
  };
  const std::vector<char> m = testmsg::make(1, 1 << 20);
  auto sending = std::async(std::launch::async, [&] { return sender->send(m.data(), 1 << 20); });
  ASSERT_TRUE(underWay());
  EXPECT_TRUE(sender->close());
  ASSERT_EQ(sending.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(sending.get());  // the header and the first packets went out
  EXPECT_FALSE(sender->send(m.data(), 10));
  // Reopened, it sends at its pace again.
  sender->setMaximumTransmissionRate(100'000'000);
  ASSERT_TRUE(sender->open());
  EXPECT_TRUE(sender->send(m.data(), 5000));

  // Destruction while sending closes before it frees.
  sender->setMaximumTransmissionRate(100'000);
  zeMessageSender* raw = sender.get();
  watch.close();  // leaves behind what the 5000 bytes sent
  ASSERT_TRUE(watch.open(sender->getAddress(), testmsg::portOfThisTest(), 1, true, 65536,
                         zeMulticastGroup::modeReceive, false));
  auto again = std::async(std::launch::async, [&] { return raw->send(m.data(), 1 << 20); });
  ASSERT_TRUE(underWay());
  sender.reset();
  ASSERT_EQ(again.wait_for(2s), std::future_status::ready);
}

// What the system allows a socket's receive buffer (net.core.rmem_max).
int systemReceiveBufferLimit() {
  std::FILE* f = std::fopen("/proc/sys/net/core/rmem_max", "r");
  int limit = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%d", &limit) != 1) limit = 0;
    std::fclose(f);
  }
  return limit;
}

// The receive buffer grows to hold two of the largest messages (header and packets)
// once one begins, up to what the system allows, which the receiver reports once.
TEST(Receiver, BufferHoldsTwoOfTheLargestMessages) {
  REQUIRE_NAMESPACE();
  const int limit = systemReceiveBufferLimit();
  ASSERT_GT(limit, 0);
  zeMessageSender sender(kStream);
  Inbox inbox;  // outlives the receiver, whose thread writes into it
  zeMessageReceiver receiver(kStream);
  configure(sender, receiver, testmsg::portOfThisTest());
  sender.setPacketSize(8192);
  sender.setMaximumTransmissionRate(200'000'000);
  sender.setMaximumBurst(0);  // a first larger message in one burst may outrun the buffer's growth
  receiver.setReceiveProc(&Inbox::proc, &inbox);
  ASSERT_TRUE(receiver.open());
  ASSERT_TRUE(sender.open());
  EXPECT_EQ(receiver.getReceiveBufferSize(), std::min(212992, limit));

  // Header and packets, and the system's bookkeeping of 128 bytes a datagram.
  const auto wire = [](uint32_t length) {
    const uint32_t packets = (length + 8158) / 8159;
    return static_cast<int>(64 + packets * 8192 + (packets + 1) * 128);
  };
  const struct {
    uint32_t length;
    bool capped;  // where the system allows less than two of them
  } steps[] = {{1000, false}, {300'000, 2 * wire(300'000) > limit}, {4'000'000, 2 * wire(4'000'000) > limit},
               {20'000, false}};
  size_t delivered = 0;
  ::testing::internal::CaptureStderr();
  for (const auto& step : steps) {
    const std::vector<char> m = testmsg::make(1, step.length);
    ASSERT_TRUE(sender.send(m.data(), step.length));
    ASSERT_TRUE(inbox.waitFor(++delivered, 10s)) << step.length;
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  // A smaller message never shrinks the buffer.
  EXPECT_EQ(receiver.getReceiveBufferSize(), std::min(2 * wire(4'000'000), limit));
  EXPECT_EQ(log.find("the system allows") != std::string::npos, steps[2].capped) << log;
  EXPECT_EQ(log.find("the system allows"), log.rfind("the system allows")) << "reported once: " << log;

  // Reopened, it asks for the largest message at once.
  ASSERT_TRUE(receiver.close());
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(receiver.open());
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(receiver.getReceiveBufferSize(), std::min(2 * wire(4'000'000), limit));
}

TEST(Sender, RefusedEveryDatagramReportsFalse) {
  REQUIRE_NAMESPACE();
  // Broadcast without SO_BROADCAST: the socket refuses every datagram.
  zeMessageSender sender(kStream);
  sender.setAddress("255.255.255.255");
  sender.setPort(testmsg::portOfThisTest());
  ASSERT_TRUE(sender.open());  // through the unicast fallback
  EXPECT_TRUE(sender.isUnicast());
  const std::vector<char> m = testmsg::make(1, 3000);
  EXPECT_FALSE(sender.send(m.data(), 3000));
  EXPECT_EQ(sender.getNumSentMessages(), 1u);
}

}  // namespace

// The largest picture, uncompressed, at the slowest rate the sender's menus
// offer takes about nine minutes a message: both ends read what flows while
// it is sent, and 0 within the meters' silence once it stops.
TEST(SlowStream, BothEndsReadWhatFlowsThenZero) {
  REQUIRE_NAMESPACE();
  constexpr uint32_t kRate = 102'400;
  zeMessageSender sender(kStream);
  Inbox inbox;  // outlives the receiver, whose thread writes into it
  zeMessageReceiver receiver(kStream);
  configure(sender, receiver, testmsg::portOfThisTest());
  sender.setMaximumTransmissionRate(kRate);
  receiver.setReceiveProc(&Inbox::proc, &inbox);
  ASSERT_TRUE(receiver.open());
  ASSERT_TRUE(sender.open());
  const std::vector<char> picture(1920 * 1080 * 3);
  auto sending = std::async(std::launch::async, [&] { sender.send(picture.data(), static_cast<uint32_t>(picture.size())); });

  // The wire's rate: the datagrams that arrived between two readings once the
  // message flows (a busy machine may start the sending thread late).
  std::this_thread::sleep_for(1s);
  const uint32_t first = receiver.getNumReceivedPackets();
  const auto began = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  const uint32_t packets = receiver.getNumReceivedPackets();
  const uint32_t sent = sender.getTransmissionRate(), received = receiver.getReceiveRate();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double wire = (packets - first) * 1052.0 * 8 / seconds;
  EXPECT_GT(packets - first, 10u);
  EXPECT_NEAR(sent, wire, 0.1 * wire);
  EXPECT_NEAR(received, wire, 0.1 * wire);

  sender.interrupt();
  ASSERT_EQ(sending.wait_for(10s), std::future_status::ready);
  const auto stopped = std::chrono::steady_clock::now();
  while ((sender.getTransmissionRate() != 0 || receiver.getReceiveRate() != 0) &&
         std::chrono::steady_clock::now() - stopped < 10s)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sender.getTransmissionRate(), 0u);
  EXPECT_EQ(receiver.getReceiveRate(), 0u);
  EXPECT_FALSE(inbox.waitFor(1, 0ms));  // cut short: never whole
}
