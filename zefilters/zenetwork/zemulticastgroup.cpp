/*
 * Wraps one Linux UDP socket, joined to a multicast group or else opened as a unicast socket to
 * the same address, and gives senders and receivers batched I/O. open pairs the socket with an
 * eventfd that close writes to, so any poll in waitFor wakes, and _users counts the threads inside
 * a call so close can wait for them before it closes descriptors. sendBatch sends runs of
 * equal-length datagrams as one UDP_SEGMENT sendmsg and the rest with sendmmsg. receiveBatch turns
 * on UDP_GRO, reads coalesced runs with recvmmsg, and takeFromRuns cuts them back into datagrams,
 * recording which run fed each slot for the per-slot sender getters.
 */
#include "zemulticastgroup.h"

#include <arpa/inet.h>
#include <netinet/udp.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The largest payload of one UDP datagram over IPv4, which a segmented buffer must
// not exceed either.
constexpr int kMaxSegmentedBytes = 65507;

// Resolves numeric text (or the wildcard when host is null) for datagram sockets.
bool resolve(const char* host, uint16_t port, int family, int flags, sockaddr_storage* out,
             socklen_t* length) {
  // Only the first getaddrinfo result is used; an address longer than sockaddr_storage is refused
  // rather than copied.
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = flags;
  char service[16];
  // The port goes in as decimal service text so that getaddrinfo writes it into the result.
  std::snprintf(service, sizeof service, "%d", port);
  addrinfo* list = nullptr;
  if (::getaddrinfo(host, service, &hints, &list) != 0) return false;
  const bool fits = list->ai_addrlen <= sizeof(sockaddr_storage);
  if (fits) {
    std::memset(out, 0, sizeof *out);
    std::memcpy(out, list->ai_addr, list->ai_addrlen);
    *length = list->ai_addrlen;
  }
  ::freeaddrinfo(list);
  return fits;
}

bool setInt(int fd, int level, int name, int value) {
  return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

// Any family other than AF_INET is read as IPv6.
bool isMulticast(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET)
    return IN_MULTICAST(ntohl(reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr));
  return IN6_IS_ADDR_MULTICAST(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr);
}

// A non-blocking datagram socket of the group's family, bound to the wildcard address
// and the port with address reuse, hearing only groups it joins itself. -1 on failure.
int openBound(const sockaddr_storage& group, socklen_t groupLength, uint16_t port,
              uint32_t timeToLive) {
  const int family = group.ss_family;
  const int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_storage local{};
  socklen_t localLength = 0;
  // Hop limits are one byte, so a larger count is cut down: 300 becomes 255.
  const int ttl = static_cast<int>(timeToLive > 255 ? 255 : timeToLive);
  // The wildcard is resolved in the group's own family; the length check refuses a mismatch before
  // bind.
  bool ok = setInt(fd, SOL_SOCKET, SO_REUSEADDR, 1) &&
            resolve(nullptr, port, family, AI_PASSIVE, &local, &localLength) &&
            localLength == groupLength;
  if (ok && family == AF_INET6)
    ok = setInt(fd, IPPROTO_IPV6, IPV6_V6ONLY, 1) &&
         setInt(fd, IPPROTO_IPV6, IPV6_MULTICAST_ALL, 0) &&
         setInt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, ttl) &&
         setInt(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, 1);
  else if (ok)
    ok = setInt(fd, IPPROTO_IP, IP_MULTICAST_ALL, 0) &&
         setInt(fd, IPPROTO_IP, IP_MULTICAST_TTL, ttl) &&
         setInt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, 1);
  // Bound only after the options are set; any failure closes the descriptor so none leaks.
  ok = ok && ::bind(fd, reinterpret_cast<const sockaddr*>(&local), localLength) == 0;
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

zeMulticastGroup::~zeMulticastGroup() { close(); }

bool zeMulticastGroup::open(const zeString& address, uint16_t port, uint32_t timeToLive,
                            bool /*loopback*/, int bufferSize, int mode, bool tryUnicast) {
  // A group that is still open is closed first, so its users have left before its state is reset.
  if (_open.load() || _socket >= 0) close();
  std::memset(&_groupAddress, 0, sizeof _groupAddress);
  std::memset(&_senderAddress, 0, sizeof _senderAddress);
  _sockAddrLen = _senderAddressLen = 0;
  _senderAddressValid = false;
  _unicast = false;
  // One past the largest payload: every datagram size may be tried segmented until a failed send
  // lowers this.
  _segmentLimit = kMaxSegmentedBytes + 1;
  _coalesceAsked = false;
  // Leftover coalesced runs belong to the old socket and must not be handed out after reopening.
  _runCount = _runNext = _runOffset = 0;
  // An abort armed for the previous opening must not fail this one's first wait.
  _sendTimer.cancel();
  _receiveTimer.cancel();
  // A null text becomes empty, which resolve refuses, so open fails.
  const char* text = address.c_str() != nullptr ? address.c_str() : "";

  // Made before the socket so that close always has something to signal.
  _closeEvent = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (_closeEvent < 0) return false;
  _socket = join(text, port, timeToLive, bufferSize, mode);
  // The unicast fallback runs only when joining failed, and only if the caller allowed it.
  if (_socket < 0 && tryUnicast) {
    _socket = openUnicast(text, port, timeToLive, bufferSize);
    _unicast = _socket >= 0;
  }
  if (_socket < 0) {
    ::close(_closeEvent);
    _closeEvent = -1;
    return false;
  }
  _open.store(true);
  return true;
}

int zeMulticastGroup::join(const char* address, uint16_t port, uint32_t timeToLive, int bufferSize,
                           int mode) {
  // AI_NUMERICHOST: no name lookup, so only numeric addresses resolve.
  if (!resolve(address, port, AF_UNSPEC, AI_NUMERICHOST, &_groupAddress, &_sockAddrLen)) return -1;
  _senderAddressLen = _sockAddrLen;
  // A non-multicast address fails here, which lets open try it as unicast.
  if (!isMulticast(_groupAddress)) return -1;
  // A socket that only sends takes a port of its own: receivers tell two
  // senders on one host apart by it, and it takes no datagram sent to the port.
  const int fd = openBound(_groupAddress, _sockAddrLen, mode == modeSend ? 0 : port, timeToLive);
  if (fd < 0) return -1;
  // A refused buffer size is not fatal; the system's size stays.
  if (mode != modeSend) setInt(fd, SOL_SOCKET, SO_RCVBUF, bufferSize);
  if (mode != modeReceive) setInt(fd, SOL_SOCKET, SO_SNDBUF, bufferSize);
  bool joined = true;
  if (mode != modeSend) {
    if (_groupAddress.ss_family == AF_INET6) {
      const auto& g = reinterpret_cast<const sockaddr_in6&>(_groupAddress);
      ipv6_mreq m{};
      m.ipv6mr_multiaddr = g.sin6_addr;
      m.ipv6mr_interface = g.sin6_scope_id;
      joined = ::setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &m, sizeof m) == 0;
    } else {
      ip_mreqn m{};
      m.imr_multiaddr = reinterpret_cast<const sockaddr_in&>(_groupAddress).sin_addr;
      // INADDR_ANY leaves the choice of interface to the system; the IPv6 branch takes the
      // interface from the address's scope id.
      m.imr_address.s_addr = htonl(INADDR_ANY);
      joined = ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0;
    }
  }
  if (!joined) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int zeMulticastGroup::openUnicast(const char* address, uint16_t port, uint32_t timeToLive,
                                  int bufferSize) {
  if (!resolve(address, port, AF_UNSPEC, AI_NUMERICHOST, &_groupAddress, &_sockAddrLen)) return -1;
  _senderAddressLen = _sockAddrLen;
  // Unicast binds to the port itself, since this socket both sends and receives.
  const int fd = openBound(_groupAddress, _sockAddrLen, port, timeToLive);
  if (fd < 0) return -1;
  setInt(fd, SOL_SOCKET, SO_RCVBUF, bufferSize);
  setInt(fd, SOL_SOCKET, SO_SNDBUF, bufferSize);
  return fd;
}

bool zeMulticastGroup::close() {
  // Cleared first so new calls return at once; the eventfd write then wakes any thread blocked in
  // poll.
  _open.store(false);
  if (_closeEvent >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(_closeEvent, &one, sizeof one);
  }
  // Descriptors are closed only after every thread has left, so none reads from a closed or reused
  // number.
  _users.waitUntilUnused();
  // Cancelled here too, so an abort armed for this opening cannot fire into the next.
  _sendTimer.cancel();
  _receiveTimer.cancel();
  if (_socket >= 0) ::close(_socket);
  _socket = -1;
  if (_closeEvent >= 0) ::close(_closeEvent);
  _closeEvent = -1;
  return true;
}

// Returns 1 when the socket is ready, -1 on timeout, and 0 on abort, close or a poll error. The
// socket is checked first, so data that is ready wins over an abort in the same poll.
int zeMulticastGroup::waitFor(short events, zeTimer& abort, int milliseconds) {
  pollfd p[3] = {{_socket, events, 0}, {abort.getHandle(), POLLIN, 0}, {_closeEvent, POLLIN, 0}};
  for (;;) {
    const int r = ::poll(p, 3, milliseconds);
    // After a signal the wait restarts with its full timeout.
    if (r < 0 && errno == EINTR) continue;  // the wait starts again: at most later, never early
    if (r < 0) return 0;
    if (r == 0) return -1;
    if (p[0].revents != 0) return 1;
    if (p[1].revents != 0) {
      abort.consume();
      return 0;
    }
    // The close event is never read, so it stays signalled and every later wait returns at once
    // until close closes it.
    if (p[2].revents != 0) return 0;
  }
}

// Returns 1 when all bytes went, 0 when refused, closed or empty, and -1 when a wait for room was
// aborted or failed.
int zeMulticastGroup::send(const char* data, int length) {
  const zeUseCount::Scope inside(_users);
  if (!_open.load() || length <= 0) return 0;
  int sent = 0;
  while (sent < length) {
    const ssize_t n = ::sendto(_socket, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&_groupAddress), _sockAddrLen);
    if (n < 0) {
      if (errno == EINTR) continue;
      // ENOBUFS counts as a full queue: the send waits for room instead of failing.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) return 0;
      if (waitFor(POLLOUT, _sendTimer) != 1) return -1;
      continue;
    }
    if (n == 0) return 0;
    sent += static_cast<int>(n);
  }
  return 1;
}

// How many datagrams from the first can go as one segmented send; 0 when the first's size is at or
// above _segmentLimit. Example: 8192-byte packets give 65507 / 8192 = 7, so at most seven per run;
// 1024-byte packets are capped by n and kMaxBatch instead.
int zeMulticastGroup::segmentRun(const Datagram* datagrams, int n) const {
  const int size = datagrams[0].length;
  if (size <= 0 || size >= _segmentLimit) return 0;
  const int most = std::min({n, kMaxBatch, kMaxSegmentedBytes / size});
  int run = 1;
  while (run < most && datagrams[run].length == size) ++run;
  // A shorter datagram may end the run.
  if (run < most && datagrams[run].length > 0 && datagrams[run].length < size) ++run;
  return run;
}

// One sendmsg whose segment size is the first length; the system cuts the gathered bytes into n
// datagrams. Returns n, -1 when a wait was aborted, or 0 after a failure.
int zeMulticastGroup::sendSegments(const Datagram* datagrams, int n) {
  iovec parts[kMaxBatch];
  for (int i = 0; i < n; ++i) parts[i] = {const_cast<char*>(datagrams[i].data), static_cast<size_t>(datagrams[i].length)};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint16_t))] = {};
  msghdr message{};
  message.msg_name = &_groupAddress;
  message.msg_namelen = _sockAddrLen;
  message.msg_iov = parts;
  message.msg_iovlen = static_cast<size_t>(n);
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* segment = CMSG_FIRSTHDR(&message);
  segment->cmsg_level = SOL_UDP;
  segment->cmsg_type = UDP_SEGMENT;
  segment->cmsg_len = CMSG_LEN(sizeof(uint16_t));
  // Fits in 16 bits, since segmentRun only passes sizes of at most 65507.
  const auto size = static_cast<uint16_t>(datagrams[0].length);
  std::memcpy(CMSG_DATA(segment), &size, sizeof size);
  for (;;) {
    if (::sendmsg(_socket, &message, MSG_NOSIGNAL) >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
      if (waitFor(POLLOUT, _sendTimer) != 1) return -1;
      continue;
    }
    // A datagram larger than the path takes whole is left to the system to
    // fragment; without segmentation here at all (an older system, a device
    // without checksum offload) every run goes one by one.
    _segmentLimit = errno == EMSGSIZE ? datagrams[0].length : 0;
    return 0;
  }
}

// Returns how many datagrams the socket took. Datagrams it refuses are skipped and not counted; an
// aborted wait ends the batch early.
int zeMulticastGroup::sendBatch(const Datagram* datagrams, int n) {
  const zeUseCount::Scope inside(_users);
  if (!_open.load()) return 0;
  mmsghdr messages[kMaxBatch];
  iovec parts[kMaxBatch];
  int taken = 0;
  for (int done = 0; done < n;) {
    if (const int run = segmentRun(datagrams + done, n - done); run > 1) {
      const int sent = sendSegments(datagrams + done, run);
      if (sent < 0) break;
      taken += sent;
      done += sent;
      // A failed segmented run falls through, so the same datagrams are retried one by one with
      // sendmmsg rather than lost.
      if (sent > 0) continue;
    }
    const int count = std::min(n - done, kMaxBatch);
    for (int i = 0; i < count; ++i) {
      parts[i] = {const_cast<char*>(datagrams[done + i].data), static_cast<size_t>(datagrams[done + i].length)};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = &_groupAddress;
      messages[i].msg_hdr.msg_namelen = _sockAddrLen;
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    // sendmmsg may take fewer than count; the loop goes on from the first it did not take.
    const int sent = ::sendmmsg(_socket, messages, static_cast<unsigned>(count), MSG_NOSIGNAL);
    if (sent > 0) {
      taken += sent;
      done += sent;
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
      if (waitFor(POLLOUT, _sendTimer) != 1) break;
    } else {
      ++done;  // refused: lost, as a failed send of one datagram is
    }
  }
  return taken;
}

// Called after a failed read: 1 to retry, 0 for a hard error, -1 when aborted or closed, kQuiet
// when the wait timed out.
int zeMulticastGroup::receiveAgain(int waitMilliseconds) {
  if (errno == EINTR) return 1;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
  const int ready = waitFor(POLLIN, _receiveTimer, waitMilliseconds);
  return ready == 1 ? 1 : ready == 0 ? -1 : kQuiet;
}

// Returns the datagram's length, 0 for an empty one, -1 for an error or an oversized datagram, and
// -2 when aborted.
int zeMulticastGroup::readOne(char* buffer, int size) {
  for (;;) {
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC reports the datagram's real length, so an oversized one is seen.
    const ssize_t n = ::recvfrom(_socket, buffer, static_cast<size_t>(size), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      const int again = receiveAgain();
      if (again > 0) continue;
      if (again < 0) return -2;
      _senderAddressValid = false;
      return -1;
    }
    // The oversized datagram has been consumed by the read; it is dropped, and the sender address
    // marked unknown.
    if (n > size) {
      _senderAddressValid = false;
      return -1;
    }
    if (n > 0) {
      // The sender is remembered only for a datagram with data.
      std::memcpy(&_senderAddress, &from, sizeof from);
      _senderAddressLen = fromLength;
    }
    return static_cast<int>(n);
  }
}

// Fills the buffer exactly, across several datagrams if needed: a 64-byte buffer takes two 32-byte
// datagrams. Returns 1 when full, 0 on failure or an empty datagram, -1 when aborted.
int zeMulticastGroup::receive(char* buffer, int size) {
  const zeUseCount::Scope inside(_users);
  if (!_open.load() || size <= 0) return 0;
  // Datagrams shorter than what is missing are read one after the other into the
  // rest of the buffer.
  for (int got = 0; got < size;) {
    const int n = readOne(buffer + got, size - got);
    if (n == -2) return -1;
    if (n <= 0) return 0;
    got += n;
  }
  _senderAddressValid = true;
  return 1;
}

int zeMulticastGroup::receiveDatagram(char* buffer, int size, int* length) {
  const zeUseCount::Scope inside(_users);
  *length = 0;
  if (!_open.load() || size <= 0) return 0;
  // Exactly one datagram: 1 with its length, 0 on failure or when empty, -1 when aborted.
  const int n = readOne(buffer, size);
  if (n == -2) return -1;
  if (n <= 0) return 0;
  _senderAddressValid = true;
  *length = n;
  return 1;
}

// Puts up to n datagrams into consecutive slots of size bytes each, marking a datagram too large
// for its slot with length -1. Returns the count, or readRuns' 0, -1 or kQuiet.
int zeMulticastGroup::receiveBatch(char* buffer, int size, int n, int* lengths, int waitMilliseconds) {
  const zeUseCount::Scope inside(_users);
  if (!_open.load() || size <= 0 || n <= 0) return 0;
  n = std::min(n, kMaxBatch);
  // Asked once per opening, since open clears the flag; the result of the request is not checked.
  if (!_coalesceAsked) {
    _coalesceAsked = true;
    setInt(_socket, SOL_UDP, UDP_GRO, 1);  // without it every datagram comes alone
  }
  // The socket is read only when every earlier run has been handed out; otherwise the leftover
  // datagrams are served without waiting.
  if (_runNext == _runCount) {
    // Made at the first read (and for a larger batch than before), each on its
    // own: no block of all of them at once.
    for (; _runSlots < n; ++_runSlots) _runs[_runSlots].reset(new char[kRunBytes]);
    const int got = readRuns(n, waitMilliseconds);
    if (got <= 0) return got;
  }
  return takeFromRuns(buffer, size, n, lengths);
}

// Each slot gets a whole-run buffer and room for one int control message, the GRO segment size.
int zeMulticastGroup::readRuns(int n, int waitMilliseconds) {
  mmsghdr messages[kMaxBatch];
  iovec parts[kMaxBatch];
  alignas(cmsghdr) char control[kMaxBatch][CMSG_SPACE(sizeof(int))];
  for (int i = 0; i < n; ++i) {
    parts[i] = {_runs[i].get(), static_cast<size_t>(kRunBytes)};
    messages[i] = {};
    messages[i].msg_hdr.msg_name = &_batchFrom[i];
    messages[i].msg_hdr.msg_namelen = sizeof _batchFrom[i];
    messages[i].msg_hdr.msg_iov = &parts[i];
    messages[i].msg_hdr.msg_iovlen = 1;
    messages[i].msg_hdr.msg_control = control[i];
    messages[i].msg_hdr.msg_controllen = sizeof control[i];
  }
  for (;;) {
    // The socket is non-blocking, so an empty queue fails at once and receiveAgain waits.
    const int got = ::recvmmsg(_socket, messages, static_cast<unsigned>(n), 0, nullptr);
    if (got < 0) {
      const int again = receiveAgain(waitMilliseconds);
      if (again > 0) continue;
      if (again == kQuiet) return kQuiet;
      if (again < 0) return -1;
      _senderAddressValid = false;
      return 0;
    }
    for (int i = 0; i < got; ++i) {
      msghdr& m = messages[i].msg_hdr;
      // No run larger than the largest datagram is made, so a cut one is a single
      // datagram too long for any slot.
      const int length = (m.msg_flags & MSG_TRUNC) == 0 ? static_cast<int>(messages[i].msg_len) : -1;
      int segment = length;
      for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_UDP && c->cmsg_type == UDP_GRO && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
          int value = 0;
          std::memcpy(&value, CMSG_DATA(c), sizeof value);
          // Example: 1024, 1024 and 500 bytes coalesced give length 2548 and segment 1024; without
          // a control message the run is one datagram.
          if (value > 0 && value < segment) segment = value;
        }
      _runLength[i] = length;
      _runSegment[i] = segment;
      _batchFromLength[i] = m.msg_namelen;
    }
    _runCount = got;
    _runNext = _runOffset = 0;
    return got;
  }
}

// Continuing the example, the run yields slots of 1024, 1024 and 500 bytes at offsets 0, 1024 and
// 2048. Runs stay partly consumed across calls through _runNext and _runOffset.
int zeMulticastGroup::takeFromRuns(char* buffer, int size, int n, int* lengths) {
  int out = 0;
  while (out < n && _runNext < _runCount) {
    const int run = _runNext;
    const int length = _runLength[run];
    // Every datagram of a run is one length but the last, which may be shorter.
    const int piece = length <= 0 ? length : std::min(_runSegment[run], length - _runOffset);
    // A piece larger than the slot is marked -1, but its bytes are still skipped, so the next
    // piece starts at the right offset.
    if (piece > size) {
      lengths[out] = -1;
    } else {
      if (piece > 0)
        std::memcpy(buffer + static_cast<ptrdiff_t>(out) * size, _runs[run].get() + _runOffset,
                    static_cast<size_t>(piece));
      lengths[out] = piece;
    }
    _slotFrom[out++] = run;
    _runOffset += std::max(piece, 0);
    // An empty or truncated run gives exactly one slot and is finished at once.
    if (piece <= 0 || _runOffset >= length) {
      ++_runNext;
      _runOffset = 0;
    }
  }
  // out is at least 1 here, since callers reach this only with n > 0 and an unread run.
  const int last = _slotFrom[out - 1];
  std::memcpy(&_senderAddress, &_batchFrom[last], sizeof _senderAddress);
  _senderAddressLen = _batchFromLength[last];
  _senderAddressValid = true;
  return out;
}

// Sets the size while counted as a user, then reads back what the system granted, which may be
// less than asked.
int zeMulticastGroup::setReceiveBufferSize(int bytes) {
  {
    const zeUseCount::Scope inside(_users);
    if (!_open.load()) return 0;
    setInt(_socket, SOL_SOCKET, SO_RCVBUF, bytes);
  }
  return getReceiveBufferSize();
}

// Linux reports twice what was granted: the other half is its bookkeeping.
int zeMulticastGroup::getReceiveBufferSize() const {
  const zeUseCount::Scope inside(_users);
  if (!_open.load()) return 0;
  int value = 0;
  socklen_t length = sizeof value;
  if (::getsockopt(_socket, SOL_SOCKET, SO_RCVBUF, &value, &length) != 0) return 0;
  // Halved so that callers see what was granted, not the system's doubled figure.
  return value / 2;
}

void zeMulticastGroup::abortSend(int milliseconds) {
  // Arms the send timer, whose handle waitFor polls: a send waiting for room then gives up. Open
  // and close cancel it.
  _sendTimer.set(-int64_t{milliseconds} * 10'000, 0);
}

void zeMulticastGroup::abortReceive(int milliseconds) {
  _receiveTimer.set(-int64_t{milliseconds} * 10'000, 0);
}

namespace {

// Numeric text only, with no name lookup; empty on failure.
zeString numericHost(const sockaddr_storage& address, socklen_t length) {
  char text[256];
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) != 0)
    return zeString();
  return zeString(text);
}

}  // namespace

zeString zeMulticastGroup::getSenderAddress() const {
  // The source of the last datagram read by receive, receiveDatagram or receiveBatch (its last
  // slot).
  if (!_open.load() || !_senderAddressValid) return zeString();
  return numericHost(_senderAddress, _senderAddressLen);
}

zeString zeMulticastGroup::getSenderAddress(int i) const {
  if (!_open.load() || i < 0 || i >= kMaxBatch) return zeString();
  // _slotFrom maps a slot of the last batch to the run, and so to the source, that it was cut
  // from.
  const int from = _slotFrom[i];
  return numericHost(_batchFrom[from], _batchFromLength[from]);
}

zeSenderId zeMulticastGroup::getSenderId(int i) const {
  if (!_open.load() || i < 0 || i >= kMaxBatch) return zeSenderId();
  return zeSenderId::of(_batchFrom[_slotFrom[i]]);
}
