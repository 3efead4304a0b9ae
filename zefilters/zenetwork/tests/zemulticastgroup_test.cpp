#include "zemulticastgroup.h"

#include <dlfcn.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Holds one thread's waits: it tells when the thread is about to block in its
// wait and when the wait has woken, and keeps the thread there, inside the
// call that waited, until released.
struct WaitHold {
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<pid_t> thread{0};
  bool blocking = false, woken = false, released = false;

  template <typename Condition>
  bool waitUntil(Condition condition) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(10), condition);
  }
  void set(bool WaitHold::*flag) {
    std::lock_guard guard(lock);
    this->*flag = true;
    changed.notify_all();
  }
};
std::atomic<WaitHold*> gHold{nullptr};

}  // namespace

// The group's waits go through poll; this one lets a test hold a thread
// right after its wait has woken.
extern "C" int poll(pollfd* fds, nfds_t n, int timeout) {
  using Poll = int (*)(pollfd*, nfds_t, int);
  static const auto real = reinterpret_cast<Poll>(::dlsym(RTLD_NEXT, "poll"));
  WaitHold* hold = gHold.load();
  if (hold == nullptr || hold->thread != ::gettid()) return real(fds, n, timeout);
  hold->set(&WaitHold::blocking);
  const int r = real(fds, n, timeout);
  hold->set(&WaitHold::woken);
  hold->waitUntil([hold] { return hold->released; });
  return r;
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;


struct Family {
  const char* name;
  const char* group;
  const char* otherGroup;
  const char* local;  // this host's address in the namespace
};

const Family kFamilies[] = {
    {"IPv4", "234.5.6.7", "234.5.6.8", "198.18.0.1"},
    {"IPv6", "ff15::1234", "ff15::1235", "fd42::1"},
};

// The source address the system picks for datagrams to that group, as numeric text
// (for IPv6 the outgoing interface's link-local address may be the one chosen).
std::string sourceFor(const char* group, uint16_t port) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* a = nullptr;
  if (::getaddrinfo(group, std::to_string(port).c_str(), &hints, &a) != 0) return "?";
  const int fd = ::socket(a->ai_family, SOCK_DGRAM, 0);
  sockaddr_storage self{};
  socklen_t n = sizeof self;
  char text[256] = "?";
  if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &n) == 0)
    ::getnameinfo(reinterpret_cast<sockaddr*>(&self), n, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
  ::close(fd);
  ::freeaddrinfo(a);
  return text;
}

// Lengths of datagrams: a run of one length, and two lists one after the other.
std::vector<int> runOf(int count, int length) { return std::vector<int>(static_cast<std::size_t>(count), length); }
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class GroupTest : public ::testing::TestWithParam<Family> {
 protected:
  void SetUp() override {
    REQUIRE_NAMESPACE();
    _port = testmsg::portOfThisTest();
  }
  uint16_t port() const { return _port; }
  uint16_t _port = 0;

  bool openReceiver(zeMulticastGroup& g, const char* group = nullptr) {
    return g.open(group != nullptr ? group : GetParam().group, port(), 1, true, 65536,
                  zeMulticastGroup::modeReceive, false);
  }
  bool openSender(zeMulticastGroup& g, const char* group = nullptr) {
    return g.open(group != nullptr ? group : GetParam().group, port(), 1, false, 65536,
                  zeMulticastGroup::modeSend, false);
  }

  // Sends datagrams of these lengths in one batch (numbered test messages); what was sent.
  static std::vector<std::vector<char>> sendBatchOf(zeMulticastGroup& tx, const std::vector<int>& lengths) {
    std::vector<std::vector<char>> out;
    std::vector<zeMulticastGroup::Datagram> batch;
    for (const int length : lengths) out.push_back(testmsg::make(static_cast<uint32_t>(out.size()), static_cast<uint32_t>(length)));
    for (const auto& d : out) batch.push_back({d.data(), static_cast<int>(d.size())});
    EXPECT_EQ(tx.sendBatch(batch.data(), static_cast<int>(batch.size())), static_cast<int>(batch.size()));
    return out;
  }

  // Receives with an abort after the given time, so a lost datagram fails the test
  // instead of hanging it.
  static int receiveWithin(zeMulticastGroup& g, char* buffer, int size, int ms = 2000) {
    g.abortReceive(ms);
    return g.receive(buffer, size);
  }
};

TEST_P(GroupTest, SendsAndReceivesWithTheSendersAddress) {
  zeMulticastGroup rx, tx;
  ASSERT_TRUE(openReceiver(rx));
  ASSERT_TRUE(openSender(tx));
  EXPECT_FALSE(rx.isUnicast());
  std::vector<char> out(1024);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i * 7);
  ASSERT_EQ(tx.send(out.data(), 1024), 1);
  std::vector<char> in(1024);
  ASSERT_EQ(receiveWithin(rx, in.data(), 1024), 1);
  EXPECT_EQ(in, out);
  const std::string seen = rx.getSenderAddress().c_str();
  EXPECT_EQ(seen.substr(0, seen.find('%')), sourceFor(GetParam().group, port()));
  if (std::string(GetParam().name) == "IPv4") {
    EXPECT_STREQ(rx.getSenderAddress().c_str(), "198.18.0.1");
  }
  rx.close();
  EXPECT_EQ(rx.getSenderAddress().c_str(), nullptr);
}

// Two senders on one host, one group and port, are told apart by their
// sockets' ports (a receiver counts each one's messages on their own): each
// sending socket has a port of its own.
TEST_P(GroupTest, SendersOnOneHostHavePortsOfTheirOwn) {
  zeMulticastGroup rx, a, b;
  ASSERT_TRUE(openReceiver(rx));
  ASSERT_TRUE(openSender(a));
  ASSERT_TRUE(openSender(b));
  ASSERT_EQ(a.send("a", 1), 1);
  ASSERT_EQ(b.send("b", 1), 1);
  zeSenderId from[2];
  char d[16 * 2] = {};
  int lengths[2] = {};
  for (int got = 0; got < 2;) {
    rx.abortReceive(2000);
    const int n = rx.receiveBatch(d + got * 16, 16, 2 - got, lengths + got);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) from[got + i] = rx.getSenderId(i);
    got += n;
  }
  EXPECT_EQ(std::memcmp(from[0].address, from[1].address, sizeof from[0].address), 0) << "one host";
  EXPECT_NE(from[0].port, from[1].port);
  EXPECT_NE(from[0].port, htons(port())) << "not the group's port";
}

TEST_P(GroupTest, DatagramLargerThanTheBufferFails) {
  zeMulticastGroup rx, tx;
  ASSERT_TRUE(openReceiver(rx));
  ASSERT_TRUE(openSender(tx));
  std::vector<char> big(1024, 'b');
  ASSERT_EQ(tx.send(big.data(), 1024), 1);
  ASSERT_EQ(tx.send(big.data(), 64), 1);
  char small[64];
  EXPECT_EQ(receiveWithin(rx, small, 64), 0);
  EXPECT_EQ(rx.getSenderAddress().c_str(), nullptr);
  EXPECT_EQ(receiveWithin(rx, small, 64), 1);  // the next datagram fits
  EXPECT_NE(rx.getSenderAddress().c_str(), nullptr);
}

// A batch goes out in order; the receiver takes what is waiting in one read, each
// datagram with its length and source, one too large for its slot marked -1, and
// what did not fit into this read comes with the next.
TEST_P(GroupTest, BatchesKeepOrderLengthsAndSources) {
  zeMulticastGroup rx, tx;
  ASSERT_TRUE(openReceiver(rx));
  ASSERT_TRUE(openSender(tx));
  std::vector<std::vector<char>> out;
  for (const int length : {100, 512, 700, 1, 300}) out.emplace_back(length, static_cast<char>('a' + out.size()));
  std::vector<zeMulticastGroup::Datagram> batch;
  for (const auto& d : out) batch.push_back({d.data(), static_cast<int>(d.size())});
  ASSERT_EQ(tx.sendBatch(batch.data(), static_cast<int>(batch.size())), 5);

  constexpr int kSlot = 600;
  std::vector<char> in(4 * kSlot);
  int lengths[4] = {};
  const std::string source = sourceFor(GetParam().group, port());
  std::vector<int> seen;
  for (int read = 0; read < 5;) {
    rx.abortReceive(2000);
    const int n = rx.receiveBatch(in.data(), kSlot, 4, lengths);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i, ++read) {
      seen.push_back(lengths[i]);
      const std::string from = rx.getSenderAddress(i).c_str();
      EXPECT_EQ(from.substr(0, from.find('%')), source);
      if (lengths[i] > 0) {
        EXPECT_EQ(std::vector<char>(in.begin() + i * kSlot, in.begin() + i * kSlot + lengths[i]), out[read]);
      }
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 512, -1, 1, 300}));
  tx.close();
  EXPECT_EQ(tx.sendBatch(batch.data(), 1), 0) << "closed";
}

// Batches as the message sender makes them, and the runs of one length that go
// to the system as one segmented buffer: every datagram arrives whole, in order,
// with its own length, whether a run ends shorter, spans more than one buffer,
// changes length, or is too large for the system to segment (sent one by one,
// and the socket keeps sending after that refusal).
TEST_P(GroupTest, BatchesArriveDatagramByDatagram) {
  struct Case {
    const char* name;
    std::vector<int> lengths;
  };
  const Case cases[] = {
      {"a run ending shorter", join(runOf(20, 1000), {37})},
      {"more than one buffer", runOf(80, 1000)},
      {"runs of several lengths", join(join(runOf(5, 300), runOf(5, 200)), {500, 1})},
      {"larger than the path", runOf(3, 8192)},
      {"after a refusal", runOf(10, 100)},
  };
  zeMulticastGroup rx, tx;
  ASSERT_TRUE(openReceiver(rx));
  ASSERT_TRUE(openSender(tx));
  rx.setReceiveBufferSize(4 << 20);
  constexpr int kSlot = 8192;
  std::vector<char> in(zeMulticastGroup::kMaxBatch * kSlot);
  int lengths[zeMulticastGroup::kMaxBatch] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<char>> out = sendBatchOf(tx, c.lengths);
    std::size_t read = 0;
    while (read < out.size()) {
      rx.abortReceive(2000);
      const int n = rx.receiveBatch(in.data(), kSlot, zeMulticastGroup::kMaxBatch, lengths);
      ASSERT_GT(n, 0) << read << " of " << out.size() << " arrived";
      for (int i = 0; i < n && read < out.size(); ++i, ++read) {
        ASSERT_EQ(lengths[i], static_cast<int>(out[read].size())) << "datagram " << read;
        EXPECT_TRUE(testmsg::sameBytes(in.data() + static_cast<std::ptrdiff_t>(i) * kSlot, out[read].data(), out[read].size()))
            << "datagram " << read;
      }
    }
  }
}

// A run of one length that the system hands over whole still comes out
// datagram by datagram, however few slots a read offers: in order, each with
// its bytes and source, one longer than a slot marked -1, and the rest of the
// run with the next reads.
TEST_P(GroupTest, RunsComeOutAFewSlotsAtATime) {
  struct Case {
    const char* name;
    std::vector<int> lengths;
    int slot;
    int slots;
  };
  const Case cases[] = {
      {"three slots a read", join(runOf(40, 1000), {37}), 1000, 3},
      {"one slot a read", join(runOf(10, 500), {20}), 512, 1},
      {"longer than a slot", runOf(5, 1200), 1000, 4},
  };
  zeMulticastGroup rx, tx;
  ASSERT_TRUE(openReceiver(rx));
  ASSERT_TRUE(openSender(tx));
  rx.setReceiveBufferSize(4 << 20);
  const std::string source = sourceFor(GetParam().group, port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<char>> out = sendBatchOf(tx, c.lengths);
    std::vector<char> in(static_cast<std::size_t>(c.slots) * c.slot);
    std::vector<int> lengths(static_cast<std::size_t>(c.slots));
    for (std::size_t read = 0; read < out.size();) {
      rx.abortReceive(2000);
      const int n = rx.receiveBatch(in.data(), c.slot, c.slots, lengths.data());
      ASSERT_GT(n, 0) << read << " of " << out.size() << " arrived";
      ASSERT_LE(n, c.slots);
      for (int i = 0; i < n && read < out.size(); ++i, ++read) {
        const int length = static_cast<int>(out[read].size());
        const std::string from = rx.getSenderAddress(i).c_str();
        EXPECT_EQ(from.substr(0, from.find('%')), source) << "datagram " << read;
        if (length > c.slot) {
          EXPECT_EQ(lengths[static_cast<std::size_t>(i)], -1) << "datagram " << read;
          continue;
        }
        ASSERT_EQ(lengths[static_cast<std::size_t>(i)], length) << "datagram " << read;
        EXPECT_TRUE(testmsg::sameBytes(in.data() + static_cast<std::ptrdiff_t>(i) * c.slot, out[read].data(), out[read].size()))
            << "datagram " << read;
      }
    }
  }
}

TEST_P(GroupTest, HearsOnlyTheGroupsItJoined) {
  zeMulticastGroup rx, other, tx;
  ASSERT_TRUE(openReceiver(rx));
  ASSERT_TRUE(openReceiver(other, GetParam().otherGroup));  // the host is a member of both
  ASSERT_TRUE(openSender(tx, GetParam().otherGroup));
  char data[32] = "for the other group";
  ASSERT_EQ(tx.send(data, 32), 1);
  char in[32];
  EXPECT_EQ(receiveWithin(other, in, 32), 1);
  EXPECT_EQ(receiveWithin(rx, in, 32, 100), -1);
}

TEST_P(GroupTest, AbortWakesABlockedReceiveQuickly) {
  zeMulticastGroup rx;
  ASSERT_TRUE(openReceiver(rx));
  std::atomic<Clock::time_point> ended{};
  auto result = std::async(std::launch::async, [&] {
    char buffer[64];
    const int r = rx.receive(buffer, 64);
    ended = Clock::now();
    return r;
  });
  std::this_thread::sleep_for(50ms);  // let it block
  const auto aborted = Clock::now();
  rx.abortReceive(1);
  EXPECT_EQ(result.get(), -1);
  // Its 1 ms timer, not one of a second or more; the bound leaves room for a
  // busy machine's scheduling.
  EXPECT_LT(ended.load() - aborted, 500ms);
}

// Close from another thread wakes the receive and returns only after it has left
// (the receive is held inside, just woken, while close is watched); the reopened
// socket's first wait is not failed by the abort left from before.
TEST_P(GroupTest, CloseWhileAnotherThreadReceivesThenReopen) {
  zeMulticastGroup rx, tx;
  ASSERT_TRUE(openReceiver(rx));
  WaitHold hold;
  gHold = &hold;
  auto result = std::async(std::launch::async, [&] {
    hold.thread = ::gettid();
    char buffer[64];
    return rx.receive(buffer, 64);
  });
  EXPECT_TRUE(hold.waitUntil([&] { return hold.blocking; })) << "the receive never waited";
  rx.abortReceive(1);
  rx.abortSend(1);  // fires while no send waits
  auto closed = std::async(std::launch::async, [&] { return rx.close(); });
  EXPECT_TRUE(hold.waitUntil([&] { return hold.woken; })) << "the receive never woke";
  EXPECT_EQ(closed.wait_for(20ms), std::future_status::timeout) << "close returned with the receive inside";
  hold.set(&WaitHold::released);
  EXPECT_TRUE(closed.get());
  EXPECT_EQ(result.get(), -1);
  gHold = nullptr;
  EXPECT_FALSE(rx.isOpen());
  char buffer[64] = {};
  EXPECT_EQ(rx.receive(buffer, 64), 0);

  std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(openReceiver(rx));
  ASSERT_TRUE(openSender(tx));
  auto later = std::async(std::launch::async, [&] { return rx.receive(buffer, 64); });
  std::this_thread::sleep_for(20ms);
  ASSERT_EQ(tx.send(buffer, 64), 1);
  rx.abortReceive(2000);
  EXPECT_EQ(later.get(), 1);
}

TEST_P(GroupTest, AbortWithoutAPendingWaitFailsTheNextWait) {
  zeMulticastGroup rx;
  ASSERT_TRUE(openReceiver(rx));
  rx.abortReceive(1);
  std::this_thread::sleep_for(10ms);
  char buffer[8];
  EXPECT_EQ(rx.receive(buffer, 8), -1);
}

TEST_P(GroupTest, UnicastFallback) {
  const char* local = GetParam().local;
  zeMulticastGroup rx, tx;
  EXPECT_FALSE(rx.open(local, port(), 1, true, 65536, zeMulticastGroup::modeReceive, false));
  ASSERT_TRUE(tx.open(local, port(), 1, false, 65536, zeMulticastGroup::modeSend, true));
  ASSERT_TRUE(rx.open(local, port(), 1, true, 65536, zeMulticastGroup::modeReceive, true));
  EXPECT_TRUE(rx.isUnicast());
  EXPECT_TRUE(tx.isUnicast());
  char data[100];
  std::memset(data, 'u', sizeof data);
  ASSERT_EQ(tx.send(data, 100), 1);
  char in[100];
  ASSERT_EQ(receiveWithin(rx, in, 100), 1);
  EXPECT_EQ(std::memcmp(in, data, 100), 0);
  EXPECT_STREQ(rx.getSenderAddress().c_str(), local);
}

INSTANTIATE_TEST_SUITE_P(Families, GroupTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(GroupOpen, NamesAndClosedGroupsFail) {
  zeMulticastGroup g;
  EXPECT_FALSE(g.open("localhost", testmsg::portOfThisTest(), 1, true, 8192, zeMulticastGroup::modeBoth, true));
  EXPECT_FALSE(g.open("", testmsg::portOfThisTest(), 1, true, 8192, zeMulticastGroup::modeBoth, true));
  char b[4] = {};
  EXPECT_EQ(g.send(b, 4), 0);
  EXPECT_EQ(g.receive(b, 4), 0);
}

}  // namespace
