// The rate controller's schedule of deadlines, its waits, and the pace of a
// message sender's datagrams as a receiver's kernel stamps them.
#include "zeratecontroller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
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
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(transmission(c.bytes, c.rate), c.nanoseconds);
    zeRateController r;
    r.setMaximumRate(c.rate);
    const int64_t before = zeRateController::now();
    r.reset();
    const int64_t start = r.getNextDue();
    EXPECT_GE(start, before);
    EXPECT_LE(start, zeRateController::now());
    // Deadlines add up exactly: lateness of one wake-up never shifts the others.
    for (int i = 1; i <= 5; ++i) {
      r.sent(c.bytes);
      EXPECT_EQ(r.getNextDue(), start + i * c.nanoseconds);
    }
  }
}

TEST(RateController, ResetKeepsWhatIsOwedButSavesNoIdleTime) {
  zeRateController r;
  r.setMaximumRate(1'048'576);
  r.reset();
  r.sent(1024);
  const int64_t owed = r.getNextDue();
  r.reset();  // the next message
  EXPECT_EQ(r.getNextDue(), owed);

  // Idle for longer than a datagram's time: the next message starts now, not in the past.
  r.setMaximumRate(100'000'000);
  std::this_thread::sleep_for(12ms);
  const int64_t before = zeRateController::now();
  r.reset();
  EXPECT_GE(r.getNextDue(), before);
}

TEST(RateController, FallingBehindMakesUpAtMostOneMillisecond) {
  zeRateController r;
  r.setMaximumRate(100'000'000);  // 84 us per 1024-byte packet
  r.reset();
  std::this_thread::sleep_for(5ms);  // descheduled in the middle of a message
  const int64_t before = zeRateController::now();
  r.sent(1024);
  EXPECT_GE(r.getNextDue(), before - 1'000'000);
  EXPECT_LE(r.getNextDue(), zeRateController::now());
}

TEST(RateController, WaitTurnReturnsNotBeforeTheDeadline) {
  zeRateController r;
  r.setMaximumRate(1'048'576);
  r.reset();
  for (int i = 0; i < 3; ++i) {
    r.sent(256);  // 2.2 ms
    r.waitTurn();
    EXPECT_GE(zeRateController::now(), r.getNextDue());
  }
}

TEST(RateController, TheHighestRateDoesNotPace) {
  zeRateController r;
  r.setMaximumRate(zeRateController::kUnpaced);
  r.reset();
  const int64_t due = r.getNextDue();
  for (int i = 0; i < 1000; ++i) {
    r.sent(8192);
    r.waitTurn();
  }
  EXPECT_EQ(r.getNextDue(), due);
  // One below the highest rate still paces.
  r.setMaximumRate(zeRateController::kUnpaced - 1);
  r.reset();
  const int64_t start = r.getNextDue();
  r.sent(8192);
  EXPECT_GT(r.getNextDue(), start);
}

TEST(RateController, InterruptEndsAWaitAndEveryLaterOneUntilResume) {
  zeRateController r;
  r.setMaximumRate(1);  // 1248 s for a 128-byte packet
  r.reset();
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

// Kernel receive stamps of every datagram that reaches the group and port.
class StampedReceiver {
 public:
  explicit StampedReceiver(uint16_t port) {
    _fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(_fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    _ok = ::bind(_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    ip_mreq m{};
    ::inet_pton(AF_INET, "234.5.6.7", &m.imr_multiaddr);
    _ok = _ok && ::setsockopt(_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0;
    timeval limit{5, 0};
    ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~StampedReceiver() { ::close(_fd); }
  bool ok() const { return _ok; }

  // Nanoseconds of the next datagram's arrival; -1 when none came.
  int64_t next(int* length) {
    char data[9000];
    char control[256];
    iovec v{data, sizeof data};
    msghdr h{};
    h.msg_iov = &v;
    h.msg_iovlen = 1;
    h.msg_control = control;
    h.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(_fd, &h, 0);
    if (n < 0) return -1;
    *length = static_cast<int>(n);
    for (cmsghdr* c = CMSG_FIRSTHDR(&h); c != nullptr; c = CMSG_NXTHDR(&h, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
        timespec t{};
        std::memcpy(&t, CMSG_DATA(c), sizeof t);
        return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
      }
    }
    return -1;
  }

 private:
  int _fd = -1;
  bool _ok = false;
};

// Two messages sent back to back: no datagram arrives before the datagrams ahead of
// it had their time, the second message's header included (the first message's last
// packet is paid for before it).
TEST(RateController, SenderKeepsThePaceAcrossMessages) {
  REQUIRE_NAMESPACE();
  const uint16_t port = testmsg::portOfThisTest();
  StampedReceiver watch(port);
  ASSERT_TRUE(watch.ok());
  constexpr uint32_t kRate = 2'097'152;
  zeMessageSender sender(0x29099137);
  sender.setPort(port);
  sender.setMaximumTransmissionRate(kRate);
  ASSERT_TRUE(sender.open());
  const std::vector<char> m = testmsg::make(1, 2000);  // header and 2 packets of 1024 bytes
  ASSERT_TRUE(sender.send(m.data(), 2000));
  ASSERT_TRUE(sender.send(m.data(), 2000));

  int64_t first = -1, owed = 0;
  for (int i = 0; i < 6; ++i) {
    int length = 0;
    const int64_t at = watch.next(&length);
    ASSERT_GE(at, 0) << "datagram " << i << " missing";
    if (first < 0) first = at;
    // Delivery through the namespace varies by some microseconds.
    EXPECT_GE(at - first, owed - 200'000) << "datagram " << i;
    owed += transmission(static_cast<uint32_t>(length), kRate);
  }
}

}  // namespace
