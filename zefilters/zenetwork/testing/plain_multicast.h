// Plain UDP multicast for the anchors of the benchmarks: what our transport is
// compared with, on the same group, port and socket buffers, with nothing of
// ours in between. Also the thread CPU clock the pacing figures use.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plain {

inline sockaddr_in groupAddress(const char* group, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, group, &a.sin_addr);
  return a;
}

// A sending socket with that send buffer; multicast loops back to this host.
inline int openSender(int sendBuffer) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &one, sizeof one);
  return fd;
}

// A socket bound to the port and joined to the group, with that receive buffer
// and a receive time-out, so that a reading loop notices when to stop. -1 on failure.
inline int openReceiver(const char* group, uint16_t port, int receiveBuffer, int timeoutMs = 100) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int one = 1, zero = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero);
  sockaddr_in any = groupAddress("0.0.0.0", port);
  ip_mreqn m{};
  ::inet_pton(AF_INET, group, &m.imr_multiaddr);
  const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The receive buffer granted (Linux reports twice that, counting its bookkeeping).
inline int receiveBufferOf(int fd) {
  int value = 0;
  socklen_t length = sizeof value;
  ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, &length);
  return value / 2;
}

// Asks the kernel to stamp every datagram the socket receives (SO_TIMESTAMPNS).
inline void stampArrivals(int fd) {
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
}

// Reads one datagram from a stamping socket: its arrival in nanoseconds of the
// wall clock (CLOCK_REALTIME) and its length; -1 when none came.
inline int64_t receiveStamped(int fd, char* buffer, size_t size, int* length) {
  char control[256];
  iovec v{buffer, size};
  msghdr h{};
  h.msg_iov = &v;
  h.msg_iovlen = 1;
  h.msg_control = control;
  h.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(fd, &h, 0);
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

inline int64_t wallNanoseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

inline int64_t monotonicNanoseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// Waits (at most 10 s) until a stamping socket's datagrams carry the time they
// arrived: the kernel turns stamping on lazily, and until then a datagram is
// stamped when it is read. Probes sent to the socket's group and port are read
// back until one arrived before its read began; false when none did.
inline bool awaitArrivalStamps(int fd, const char* group, uint16_t port) {
  const int probe = openSender(4096);
  const sockaddr_in to = groupAddress(group, port);
  const int64_t end = monotonicNanoseconds() + 10'000'000'000;
  bool stamped = false;
  while (!stamped && monotonicNanoseconds() < end) {
    const char byte = 0;
    ::sendto(probe, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    const int64_t reading = wallNanoseconds();
    char datagram[16];
    int length = 0;
    const int64_t at = receiveStamped(fd, datagram, sizeof datagram, &length);
    stamped = at >= 0 && at < reading;
    if (!stamped) {
      const timespec pause{0, 1'000'000};
      ::nanosleep(&pause, nullptr);
    }
  }
  ::close(probe);
  return stamped;
}

// User and system seconds of the calling thread.
inline double threadCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Paces datagrams the plain way: each one due a transmission time (28 header
// bytes counted) after the previous one, slept for with clock_nanosleep on the
// absolute deadline. A rate of 0 does not pace.
class Pacer {
 public:
  explicit Pacer(uint32_t bitsPerSecond) : _rate(bitsPerSecond), _due(monotonicNanoseconds()) {}
  // A new message after a pause: idle time is not saved up.
  void start() { _due = std::max(_due, monotonicNanoseconds()); }
  void waitTurn() const {
    if (_rate == 0) return;
    const timespec at{static_cast<time_t>(_due / 1'000'000'000), static_cast<long>(_due % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
  }
  void sent(uint32_t bytes) {
    if (_rate != 0) _due += (int64_t{bytes} * 8 + 224) * 1'000'000'000 / _rate;
  }

 private:
  uint32_t _rate;
  int64_t _due;
};

}  // namespace plain
