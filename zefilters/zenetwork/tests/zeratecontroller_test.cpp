// The rate controller's schedule of deadlines, its credit and waits, and the pace
// of a message sender's datagrams as a receiver's kernel stamps them.
#include "zeratecontroller.h"

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plain_multicast.h"
#include "test_support.h"
#include "zefmtdata.h"
#include "zemessagesender.h"

namespace {

using namespace std::chrono_literals;

// Nanoseconds a datagram of n bytes takes at `rate` bit/s, 28 header bytes included.
int64_t transmission(uint32_t n, uint32_t rate) { return (int64_t{n} * 8 + 224) * 1'000'000'000 / rate; }

struct ScheduleCase {
  uint32_t rate;
  uint32_t bytes;
  int64_t nanoseconds;  // per datagram
};

TEST(RateController, EachDatagramIsDueOneTransmissionTimeAfterThePrevious) {
  const ScheduleCase cases[] = {
      {1'048'576, 1024, 8'026'123},  // about 8.0 ms: a 1024-byte packet at 1 Mbit/s
      {10'485'760, 64, 70'190},      // a message header at the default rate
      {10'485'760, 1024, 802'612},
      {1, 128, 1248'000'000'000},  // one bit per second
      {1'000'000'000, 8192, 65'760},
      {2'000'000'000, 1024, 4'208},
      {2'000'000'000, 64, 368},
      {4'294'967'294, 64, 171},  // the highest rate that paces
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(transmission(c.bytes, c.rate), c.nanoseconds);
    zeRateController r;
    r.setMaximumRate(c.rate);
    // The bucket starts full: at the default burst a pause of this thread
    // longer than one transmission time (171 ns at the fastest rate) between
    // two sends would spill over and move the schedule. A minute's holds any.
    r.setMaximumBurst(60'000'000);
    EXPECT_EQ(r.transmissionTime(c.bytes), c.nanoseconds);
    r.sent(c.bytes);
    const int64_t start = r.getNextDue();
    // Deadlines add up exactly: lateness of one wake-up never shifts the others.
    for (int i = 1; i <= 5; ++i) {
      r.sent(c.bytes);
      EXPECT_EQ(r.getNextDue(), start + i * c.nanoseconds);
    }
  }
}

// Idle time is credit up to the burst: after a pause the credit is the burst,
// and what leaves on it is paid for as if it had been paced from then on. The
// rate therefore holds over any span, give or take one burst.
TEST(RateController, IdleTimeIsCreditUpToTheBurst) {
  struct BurstCase {
    uint32_t burst;  // microseconds
    uint32_t rate;
  };
  const BurstCase cases[] = {{zeRateController::kDefaultBurst, 100'000'000}, {2'000, 1'048'576}, {0, 10'485'760}};
  for (const BurstCase& c : cases) {
    SCOPED_TRACE(c.burst);
    zeRateController r;
    r.setMaximumRate(c.rate);
    r.setMaximumBurst(c.burst);
    EXPECT_EQ(r.getMaximumBurst(), c.burst);
    std::this_thread::sleep_for(std::chrono::microseconds(c.burst) + 2ms);  // idle for longer than the burst
    const int64_t burst = int64_t{c.burst} * 1000;
    EXPECT_EQ(r.waitCredit(0), burst) << "at once, with the whole burst";
    const int64_t before = zeRateController::now();
    for (int i = 0; i < 100; ++i) r.sent(1024);
    const int64_t after = zeRateController::now();
    const int64_t owed = 100 * transmission(1024, c.rate);
    EXPECT_GE(r.getNextDue(), before - burst + owed);
    EXPECT_LE(r.getNextDue(), after - burst + owed);
  }
}

TEST(RateController, WaitCreditReturnsOnceTheCreditCoversWhatIsWanted) {
  zeRateController r;
  r.setMaximumRate(1'048'576);  // 2.2 ms per 256-byte datagram
  r.sent(4096);                  // spends the burst and more
  for (const int64_t wanted : {int64_t{0}, int64_t{3'000'000}, int64_t{1'000'000'000}}) {
    SCOPED_TRACE(wanted);
    const int64_t due = r.getNextDue();
    const int64_t credit = r.waitCredit(wanted);
    const int64_t wait = std::min<int64_t>(wanted, int64_t{zeRateController::kDefaultBurst} * 1000);
    EXPECT_GE(zeRateController::now(), due + wait);
    EXPECT_GE(credit, wait);
    EXPECT_LE(credit, int64_t{zeRateController::kDefaultBurst} * 1000);
    r.sent(2000);  // in debt again
  }
}

TEST(RateController, TheHighestRateDoesNotPace) {
  zeRateController r;
  r.setMaximumRate(zeRateController::kUnpaced);
  const int64_t due = r.getNextDue();
  for (int i = 0; i < 1000; ++i) {
    r.sent(8192);
    EXPECT_EQ(r.waitCredit(1'000'000), zeRateController::kNoLimit);
  }
  EXPECT_EQ(r.getNextDue(), due);
  EXPECT_EQ(r.transmissionTime(8192), 0);
  // One below the highest rate still paces.
  r.setMaximumRate(zeRateController::kUnpaced - 1);
  r.sent(8192);
  const int64_t start = r.getNextDue();
  r.sent(8192);
  EXPECT_GT(r.getNextDue(), start);
}

TEST(RateController, InterruptEndsAWaitAndEveryLaterOneUntilResume) {
  zeRateController r;
  r.setMaximumRate(1);  // 1248 s for a 128-byte packet
  r.sent(128);
  auto waiting = std::async(std::launch::async, [&] { r.waitTurn(); });
  std::this_thread::sleep_for(20ms);
  r.interrupt();
  ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
  r.waitTurn();  // at once
  r.resume();
  auto again = std::async(std::launch::async, [&] { r.waitTurn(); });
  EXPECT_EQ(again.wait_for(50ms), std::future_status::timeout);
  r.interrupt();
  ASSERT_EQ(again.wait_for(5s), std::future_status::ready);
}

// A new rate applies to what is still owed: raised, a wait of a minute at 1024 bit/s
// ends at once; lowered, what a fast rate owed for a fraction of a second is owed at
// the slow one.
TEST(RateController, ANewRateAppliesToWhatIsStillOwed) {
  zeRateController raised;
  raised.setMaximumRate(1024);
  raised.sent(8192);  // 64 s
  auto waiting = std::async(std::launch::async, [&] { raised.waitTurn(); });
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
  raised.setMaximumRate(100'000'000);
  const bool ended = waiting.wait_for(10s) == std::future_status::ready;
  if (!ended) raised.interrupt();
  EXPECT_TRUE(ended) << "the wait kept the rate it began with";

  zeRateController lowered;
  lowered.setMaximumRate(100'000'000);
  lowered.setMaximumBurst(0);
  lowered.sent(8u << 20);  // 0.67 s
  lowered.setMaximumRate(1024);  // 18 hours
  auto slow = std::async(std::launch::async, [&] { lowered.waitTurn(); });
  EXPECT_EQ(slow.wait_for(1s), std::future_status::timeout) << "the wait kept the rate it was charged at";
  lowered.interrupt();
}

// A message paced at 1024 bit/s, whose packets take 8 s each: the count and the
// packet size set meanwhile leave it as it began, a raised rate takes it along at
// once, and the next message has the new count and packet size. The lengths of the
// datagrams on the wire tell them apart.
TEST(RateController, SenderTakesANewRateAtOnceAndItsCountAndPacketSizeFromTheNextMessage) {
  REQUIRE_NAMESPACE();
  const uint16_t port = testmsg::portOfThisTest();
  const int watch = plain::openReceiver("234.5.6.7", port, 1 << 20, 10'000);
  ASSERT_GE(watch, 0);
  zeMessageSender sender(0x29099137);
  sender.setPort(port);
  sender.setMaximumTransmissionRate(1024);
  ASSERT_TRUE(sender.open());
  constexpr uint32_t kLength = 3000;
  const std::vector<char> m = testmsg::make(1, kLength);
  auto sending = std::async(std::launch::async, [&] { return sender.send(m.data(), kLength); });
  std::vector<int> lengths;
  char datagram[9000];
  const auto next = [&] {
    const ssize_t n = ::recv(watch, datagram, sizeof datagram, 0);
    if (n > 0) lengths.push_back(static_cast<int>(n));
    return n > 0;
  };
  ASSERT_TRUE(next() && next()) << "the header and the first packet";  // the second packet is 8 s away
  sender.setTransmissionCount(2);
  sender.setPacketSize(2048);
  EXPECT_EQ(sender.getTransmissionCount(), 2u);
  EXPECT_EQ(sender.getPacketSize(), 2048u);
  sender.setMaximumTransmissionRate(100'000'000);
  const bool sent = sending.wait_for(10s) == std::future_status::ready;
  if (!sent) sender.close();
  ASSERT_TRUE(sent) << "the message kept the rate it began with";
  EXPECT_TRUE(sending.get());
  ASSERT_TRUE(sender.send(m.data(), kLength));
  std::vector<int> expected{64};
  expected.insert(expected.end(), packetsFor(kLength, 1024), 1024);
  expected.push_back(64);
  expected.insert(expected.end(), 2 * packetsFor(kLength, 2048), 2048);
  while (lengths.size() < expected.size() && next()) {
  }
  EXPECT_EQ(lengths, expected);
  ::close(watch);
}

// Senders share the process's one measurement of a 1 ms sleep; a value set, or
// measured anew, is the sender's own.
TEST(RateController, SendersReportTheProcesssClockMeasurement) {
  zeMessageSender a(0x29099137), b(0x29099137);
  const double measured = a.getClockMinimumInterval();
  EXPECT_GE(measured, 0.001);
  EXPECT_LT(measured, 0.5) << "the default of 1 s, not a measurement";
  EXPECT_EQ(b.getClockMinimumInterval(), measured);
  b.setClockMinimumInterval(0.25f);
  EXPECT_EQ(b.getClockMinimumInterval(), 0.25);
  b.calibrateClock();
  EXPECT_GE(b.getClockMinimumInterval(), 0.001);
  EXPECT_LT(b.getClockMinimumInterval(), 0.25);
  EXPECT_EQ(a.getClockMinimumInterval(), measured);
  EXPECT_EQ(zeRateController().getClockMinimumInterval(), 1.0) << "a bare controller is not measured";
}

// Without a burst, two messages sent back to back: no datagram arrives before the
// datagrams ahead of it had their time, the second message's header included (the
// first message's last packet is paid for before it).
TEST(RateController, SenderKeepsThePaceAcrossMessages) {
  REQUIRE_NAMESPACE();
  const uint16_t port = testmsg::portOfThisTest();
  const int watch = plain::openReceiver("234.5.6.7", port, 212992, 5000);
  ASSERT_GE(watch, 0);
  plain::stampArrivals(watch);
  ASSERT_TRUE(plain::awaitArrivalStamps(watch, "234.5.6.7", port));
  constexpr uint32_t kRate = 2'097'152;
  zeMessageSender sender(0x29099137);
  sender.setPort(port);
  sender.setMaximumTransmissionRate(kRate);
  sender.setMaximumBurst(0);
  ASSERT_TRUE(sender.open());
  const std::vector<char> m = testmsg::make(1, 2000);  // header and 2 packets of 1024 bytes
  ASSERT_TRUE(sender.send(m.data(), 2000));
  ASSERT_TRUE(sender.send(m.data(), 2000));

  int64_t first = -1, owed = 0;
  for (int i = 0; i < 6; ++i) {
    int length = 0;
    char datagram[9000];
    const int64_t at = plain::receiveStamped(watch, datagram, sizeof datagram, &length);
    ASSERT_GE(at, 0) << "datagram " << i << " missing";
    if (first < 0) first = at;
    // Delivery through the namespace varies by some microseconds.
    EXPECT_GE(at - first, owed - 200'000) << "datagram " << i;
    owed += transmission(static_cast<uint32_t>(length), kRate);
  }
  ::close(watch);
}

}  // namespace
