// The send queue: the posting thread goes on while the queue's thread paces, the
// hand-off is bounded and counts its waits, and closing the sender cuts it short.
#include "zesendqueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "zemessagereceiver.h"
#include "zemessagesender.h"

namespace {

using namespace std::chrono_literals;
constexpr uint32_t kStream = 0x29099137;

class SendQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_NAMESPACE();
    sender.setPort(testmsg::portOfThisTest());
    receiver.setPort(testmsg::portOfThisTest());
    receiver.setReceiveProc(&testmsg::Inbox::proc, &received);
    sender.setMaximumBurst(0);  // every datagram has its time, even after a pause
    ASSERT_TRUE(receiver.open());
    ASSERT_TRUE(sender.open());
  }

  testmsg::Inbox received;  // first: the receiver's thread writes into it until the receiver is gone
  zeMessageSender sender{kStream};
  zeMessageReceiver receiver{kStream};
};

// At 64 kbit/s every 1024-byte packet takes 125 ms, so the three messages
// (seven packets) take most of a second to leave: posting them returns long
// before, even on a busy machine that holds the posting thread back; the
// messages still arrive whole and in order.
TEST_F(SendQueue, PostReturnsBeforeThePacedSendAndKeepsTheOrder) {
  sender.setMaximumTransmissionRate(65'536);
  zeSendQueue queue(sender, 3);
  std::vector<std::vector<char>> sent;
  for (uint32_t i = 0; i < 3; ++i) {
    sent.push_back(testmsg::make(i, 1500 + i * 700));
    queue.post(sent.back().data(), static_cast<uint32_t>(sent.back().size()));
  }
  EXPECT_LT(sender.getNumSentMessages(), 3u);
  EXPECT_EQ(queue.getNumWaits(), 0u);
  queue.flush();
  EXPECT_EQ(sender.getNumSentMessages(), 3u);
  ASSERT_TRUE(received.waitFor(3));
  std::lock_guard<std::mutex> g(received.lock);
  EXPECT_EQ(received.messages, sent);
}

// Two slots: while one message is sent and one waits, the third post waits for a
// slot, and the statistics count it.
TEST_F(SendQueue, AFullQueueMakesThePosterWaitAndCountsIt) {
  sender.setMaximumTransmissionRate(1'048'576);
  zeSendQueue queue(sender, 2);
  const std::vector<char> m = testmsg::make(1, 1000);
  queue.post(m.data(), 1000);
  queue.post(m.data(), 1000);
  const auto start = std::chrono::steady_clock::now();
  queue.post(m.data(), 1000);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(queue.getNumWaits(), 1u);
  EXPECT_GT(queue.getWaitMicroseconds(), 0u);
  EXPECT_LE(queue.getWaitMicroseconds(),
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(waited).count()));
  EXPECT_GE(sender.getNumSentMessages(), 1u);  // the slot came free when the first was sent
  queue.flush();
  ASSERT_TRUE(received.waitFor(3));
  queue.resetStatistics();
  EXPECT_EQ(queue.getNumWaits(), 0u);
  EXPECT_EQ(queue.getWaitMicroseconds(), 0u);
}

// With two transmissions the message is on the wire after the first; its repeat,
// paced behind it, is still to come.
TEST_F(SendQueue, OnWireComesAfterTheFirstTransmissionBeforeTheRepeats) {
  sender.setMaximumTransmissionRate(262'144);
  sender.setTransmissionCount(2);
  zeSendQueue queue(sender);
  const std::vector<char> m = testmsg::make(7, 2900);  // 3 packets: 96 ms a transmission
  const uint64_t ticket = queue.post(m.data(), 2900);
  EXPECT_EQ(ticket, 1u);
  queue.waitOnWire(ticket);
  EXPECT_EQ(sender.getNumSentMessages(), 0u);  // the repeat is still to come
  ASSERT_TRUE(received.waitFor(1));           // a whole copy is out
  queue.flush();
  EXPECT_EQ(sender.getNumSentMessages(), 1u);
  EXPECT_EQ(sender.getNumSentPackets(), 6u);
}

// In the first-copy mode the posting thread puts the first transmission on the
// wire itself; the repeats, and a message posted while they run, are the thread's.
// The first message's turn is held when given back, so its repeats still run when
// the second is posted.
TEST_F(SendQueue, FirstCopyModeSendsTheFirstCopyOnThePostingThread) {
  struct Threads : zeSendQueue::Turn {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::thread::id> took, gave;  // guarded by lock
    bool held = true;                         // guarded by lock
    void take() override {
      std::lock_guard<std::mutex> g(lock);
      took.push_back(std::this_thread::get_id());
    }
    void give() override {
      std::unique_lock<std::mutex> g(lock);
      gave.push_back(std::this_thread::get_id());
      changed.notify_all();
      changed.wait_for(g, 10s, [&] { return !held; });  // bounded: a failed test ends
    }
    bool waitGiven(size_t n) {
      std::unique_lock<std::mutex> g(lock);
      return changed.wait_for(g, 10s, [&] { return gave.size() >= n; });
    }
    void release() {
      std::lock_guard<std::mutex> g(lock);
      held = false;
      changed.notify_all();
    }
  } turns;
  sender.setMaximumTransmissionRate(1'048'576);
  sender.setTransmissionCount(2);
  zeSendQueue queue(sender, 2, zeSendQueue::Mode::FirstCopyInline);
  queue.setTurn(&turns);
  const std::vector<char> first = testmsg::make(1, 2900), second = testmsg::make(2, 500);
  const auto start = std::chrono::steady_clock::now();
  const uint64_t ticket = queue.post(first.data(), 2900);
  // The header and three packets: the last one left 0.7 + 2 x 8 ms after the first.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 16ms);
  queue.waitOnWire(ticket);  // at once
  ASSERT_TRUE(received.waitFor(1));
  ASSERT_TRUE(turns.waitGiven(1));  // the repeat left
  queue.post(second.data(), 500);   // behind the repeat: the thread sends it
  turns.release();
  queue.flush();
  EXPECT_EQ(sender.getNumSentMessages(), 2u);
  EXPECT_EQ(sender.getNumSentPackets(), 8u);
  ASSERT_TRUE(received.waitFor(2));
  {
    std::lock_guard<std::mutex> g(received.lock);
    EXPECT_EQ(received.messages[0], first);
    EXPECT_EQ(received.messages[1], second);
  }
  const auto poster = std::this_thread::get_id();
  std::lock_guard<std::mutex> g(turns.lock);
  ASSERT_EQ(turns.took.size(), 2u);
  ASSERT_EQ(turns.gave.size(), 2u);
  EXPECT_EQ(turns.took[0], poster) << "the first copy";
  EXPECT_NE(turns.gave[0], poster) << "its repeat";
  EXPECT_NE(turns.took[1], poster) << "the message posted while the repeat ran";
  EXPECT_NE(turns.gave[1], poster);
}

// The turn is taken before a message's first copy and given back once its last
// repeat has left, on whichever thread sends them.
TEST_F(SendQueue, ATurnSpansTheFirstCopyToTheLastRepeat) {
  struct Recorder : zeSendQueue::Turn {
    zeMessageSender* sender = nullptr;
    std::atomic<int> taken{0}, given{0};
    std::atomic<uint32_t> sentAtGive{0};
    void take() override { ++taken; }
    void give() override {
      sentAtGive = sender->getNumSentMessages();
      ++given;
    }
  } turn;
  turn.sender = &sender;
  sender.setMaximumTransmissionRate(10'485'760);
  for (const uint32_t count : {2u, 1u}) {
    sender.setTransmissionCount(count);
    for (const auto mode : {zeSendQueue::Mode::FirstCopyInline, zeSendQueue::Mode::HandOff}) {
      zeSendQueue queue(sender, 2, mode);
      queue.setTurn(&turn);
      const uint32_t before = sender.getNumSentMessages();
      const int takenBefore = turn.taken;
      const std::vector<char> m = testmsg::make(1, 1500);
      queue.post(m.data(), 1500);
      queue.post(m.data(), 1500);
      queue.flush();
      EXPECT_EQ(turn.taken - takenBefore, 2);
      EXPECT_EQ(turn.given.load(), turn.taken.load());
      EXPECT_EQ(turn.sentAtGive.load(), before + 2) << "given back before the repeats left";
    }
  }
}

// At 1024 bit/s a 5000-byte message takes 40 s. Cancelling cuts it short and drops
// the one queued behind it, on whichever thread sends; the sender stays open, and
// the next message arrives whole.
TEST_F(SendQueue, CancelCutsTheMessageShortAndTheQueueGoesOn) {
  struct Begun : zeSendQueue::Turn {
    std::atomic<int> taken{0};
    void take() override { ++taken; }
    void give() override {}
  } begun;
  const std::vector<char> big = testmsg::make(1, 5000);
  size_t expected = 0;
  for (const auto mode : {zeSendQueue::Mode::HandOff, zeSendQueue::Mode::FirstCopyInline}) {
    SCOPED_TRACE(mode == zeSendQueue::Mode::HandOff ? "hand-off" : "first copy inline");
    sender.setMaximumTransmissionRate(1024);
    zeSendQueue queue(sender, 2, mode);
    queue.setTurn(&begun);
    const int takenBefore = begun.taken;
    // In the first-copy mode the post sends until it is cancelled; in the other the
    // second message waits behind the first.
    const int posts = mode == zeSendQueue::Mode::HandOff ? 2 : 1;
    auto posting = std::async(std::launch::async, [&] {
      for (int i = 0; i < posts; ++i) queue.post(big.data(), 5000);
    });
    for (int i = 0; i < 1000 && begun.taken == takenBefore; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(begun.taken, takenBefore + 1);
    if (posts == 2) posting.wait();
    queue.cancel();
    ASSERT_EQ(posting.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(sender.isOpen());
    EXPECT_EQ(begun.taken, takenBefore + 1) << "the queued message began";

    sender.setMaximumTransmissionRate(10'485'760);
    const std::vector<char> next = testmsg::make(2, 3000);
    queue.post(next.data(), 3000);
    queue.flush();
    ++expected;
    ASSERT_TRUE(received.waitFor(expected));
    std::lock_guard<std::mutex> g(received.lock);
    EXPECT_EQ(received.messages.back(), next) << "only whole messages arrive";
  }
}

// A send that would take minutes, and a message queued behind it: closing the
// sender ends both, and the queue stays usable for the next opening.
TEST_F(SendQueue, ClosingTheSenderCutsTheQueueShort) {
  sender.setMaximumTransmissionRate(100'000);
  auto queue = std::make_unique<zeSendQueue>(sender);
  const std::vector<char> big = testmsg::make(1, 1 << 20);
  queue->post(big.data(), 1 << 20);
  queue->post(big.data(), 1 << 20);
  auto flushing = std::async(std::launch::async, [&] { queue->flush(); });
  EXPECT_EQ(flushing.wait_for(50ms), std::future_status::timeout);
  EXPECT_TRUE(sender.close());
  ASSERT_EQ(flushing.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(sender.getNumSentMessages(), 0u);  // the statistics restart at close

  sender.setMaximumTransmissionRate(10'000'000);
  ASSERT_TRUE(sender.open());
  const std::vector<char> m = testmsg::make(2, 100);
  queue->post(m.data(), 100);
  queue->flush();
  EXPECT_EQ(sender.getNumSentMessages(), 1u);

  // Destroyed with a long send under way: the owner closes the sender first.
  sender.setMaximumTransmissionRate(100'000);
  queue->post(big.data(), 1 << 20);
  EXPECT_TRUE(sender.close());
  queue.reset();
}

}  // namespace
