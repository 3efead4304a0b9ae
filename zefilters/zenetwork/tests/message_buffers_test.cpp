// The transport's reused message buffers (the packetizer's packets, a send
// queue slot's byte stream, the reassembler's message) hold what the longest
// message took only while such messages come: after a run of small ones it
// goes back. A steady stream reuses its buffer without allocating, and so
// does one whose large messages recur (key frames).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "row_name.h"
#include "test_support.h"
#include "zefmtdata.h"
#include "zemessagereceiver.h"
#include "zemessagesender.h"
#include "zeoutputbytestream.h"
#include "zepacketizer.h"
#include "zereassembler.h"
#include "zerecentneed.h"

namespace {

constexpr uint32_t kLargeMessage = 6u << 20;  // a raw 1080p picture's size
constexpr uint32_t kSmallMessage = 100u << 10;

// One owner of a reused buffer: a message of n bytes through it, what its
// buffer holds, and where the buffer lies.
struct Owner {
  std::function<void(uint32_t)> use;
  std::function<size_t()> held;
  std::function<const void*()> where;
};

struct Row {
  const char* what;
  std::function<Owner()> make;
};

const std::vector<char>& bytes() {
  static const std::vector<char> b = testmsg::make(1, kLargeMessage);
  return b;
}

Owner packetizer() {
  auto p = std::make_shared<zePacketizer>();
  return {[p](uint32_t n) { p->packetize(bytes().data(), n); }, [p] { return p->getCapacity(); },
          [p] { return static_cast<const void*>(p->getPacket(0)); }};
}

Owner byteStream() {
  auto s = std::make_shared<zeOutputByteStream>();
  return {[s](uint32_t n) {
            s->reset();
            s->write(bytes().data(), n);
          },
          [s] { return size_t{s->getCapacity()}; },
          [s] {
            const char* data = nullptr;
            uint32_t length = 0;
            s->getBuffer(&data, &length);
            return static_cast<const void*>(data);
          }};
}

Owner reassembler() {
  auto r = std::make_shared<zeReassembler>();
  auto p = std::make_shared<zePacketizer>();
  p->setPacketSize(8192);
  return {[r, p](uint32_t n) {
            p->packetize(bytes().data(), n);
            ASSERT_TRUE(r->begin(p->getSerial(), n, p->getNumPackets(), 8192));
            for (uint32_t i = 0; i < p->getNumPackets(); ++i) ASSERT_TRUE(r->add(p->getPacket(i), 8192));
            ASSERT_TRUE(r->isComplete());
          },
          [r] { return size_t{r->getCapacity()}; },
          [r] {
            char* data = nullptr;
            uint32_t length = 0;
            r->getData(&data, &length);
            return static_cast<const void*>(data);
          }};
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.what; }

class MessageBuffers : public testing::TestWithParam<Row> {};

TEST_P(MessageBuffers, HoldTheLongestMessageOnlyWhileSuchMessagesCome) {
  const Row& row = GetParam();
  Owner o = row.make();
  constexpr uint32_t kWindows = 3 * zeRecentNeed::kWindow;

  o.use(kLargeMessage);
  EXPECT_GE(o.held(), kLargeMessage) << row.what;
  for (uint32_t i = 0; i < kWindows; ++i) o.use(kSmallMessage);
  EXPECT_LE(o.held(), 2 * size_t{kSmallMessage}) << row.what << ": the large message's memory is given back";

  const void* steady = o.where();
  const size_t steadyHeld = o.held();
  for (uint32_t i = 0; i < kWindows; ++i) o.use(kSmallMessage);
  EXPECT_EQ(o.where(), steady) << row.what << ": a steady stream allocates nothing";
  EXPECT_EQ(o.held(), steadyHeld) << row.what;

  o.use(kLargeMessage);
  const void* recurring = o.where();
  for (uint32_t i = 1; i <= kWindows; ++i) o.use(i % 8 == 0 ? kLargeMessage : kSmallMessage);
  EXPECT_EQ(o.where(), recurring) << row.what << ": large messages that recur keep their buffer";
  EXPECT_GE(o.held(), kLargeMessage) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Owners, MessageBuffers,
                         testing::Values(Row{"packetizer", packetizer}, Row{"send queue slot", byteStream},
                                         Row{"reassembler", reassembler}),
                         rowName<Row>);

// A stream that stops leaves nothing behind in its receiver: once it is quiet,
// the buffer its last message was rebuilt in goes back, and the receiver's
// owner is told on the receiver's thread, for as long as the quiet lasts.
TEST(MessageBuffers, QuietReceiverHoldsNoMessageBuffer) {
  REQUIRE_NAMESPACE();
  constexpr uint32_t kStream = 0x29099137;
  struct Quiet {
    zeMessageReceiver* receiver = nullptr;
    std::atomic<int> calls{0};
    std::atomic<uint32_t> held{~0u};
    static void proc(void* user) {
      auto* self = static_cast<Quiet*>(user);
      self->held = self->receiver->getMessageCapacity();
      ++self->calls;
    }
  };
  testmsg::Inbox inbox;  // outlive the receiver, whose thread writes into them
  Quiet quiet;
  zeMessageSender sender(kStream);
  zeMessageReceiver receiver(kStream);
  quiet.receiver = &receiver;
  sender.setPort(testmsg::portOfThisTest());
  receiver.setPort(testmsg::portOfThisTest());
  sender.setMaximumTransmissionRate(100'000'000);  // a pace any receiver keeps up with
  // One user pointer for both procedures: the inbox's collects, the quiet one reads the receiver.
  struct Both {
    testmsg::Inbox* inbox;
    Quiet* quiet;
  } both{&inbox, &quiet};
  receiver.setReceiveProc([](char* data, uint32_t length, void* user) {
    testmsg::Inbox::proc(data, length, static_cast<Both*>(user)->inbox);
  }, &both);
  receiver.setQuietProc([](void* user) { Quiet::proc(static_cast<Both*>(user)->quiet); });
  ASSERT_TRUE(receiver.open());
  ASSERT_TRUE(sender.open());
  // The first message far larger than any before may be lost while the
  // socket's buffer grows for it: sent again until one arrives.
  const std::vector<char> m = testmsg::make(1, 2u << 20);
  for (int i = 0; i < 10 && !inbox.waitFor(1, std::chrono::milliseconds(i == 0 ? 0 : 1000)); ++i)
    ASSERT_TRUE(sender.send(m.data(), static_cast<uint32_t>(m.size())));
  ASSERT_TRUE(inbox.waitFor(1));
  const int before = quiet.calls.load();
  // Two calls after the message: the first may have begun before it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (quiet.calls.load() < before + 2 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(quiet.calls.load(), before + 2) << "the owner is told of the quiet";
  EXPECT_LT(quiet.held.load(), zeRecentNeed::kWorthGivingBack) << "the message buffer went back";
  receiver.close();
  EXPECT_LT(receiver.getMessageCapacity(), zeRecentNeed::kWorthGivingBack);
}

}  // namespace
