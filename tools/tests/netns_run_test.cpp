// The namespace made by tools/netns-run delivers IPv4 and IPv6 multicast.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Closes its descriptor on scope exit, so each early return of roundTrip releases both sockets; a
// failed socket's -1 is left alone.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() { if (fd >= 0) ::close(fd); }
};

// Only whether VARZEL_NETNS is set counts, not its value.
bool insideNamespace() { return std::getenv("VARZEL_NETNS") != nullptr; }

// Sends one datagram to the group and reads it back on a member socket.
std::string roundTrip(int family, const char* group, unsigned short port) {
  // Returns "hello" on success and otherwise a short failure text, which the test's comparison
  // then prints.
  Fd rx(::socket(family, SOCK_DGRAM, 0));
  Fd tx(::socket(family, SOCK_DGRAM, 0));
  if (rx.fd < 0 || tx.fd < 0) return "socket failed";
  int one = 1;
  ::setsockopt(rx.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);

  sockaddr_storage dest{};
  socklen_t len = 0;
  if (family == AF_INET) {
    // Zero-initialised, so the socket binds to the wildcard address on the port.
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    if (::bind(rx.fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return "bind failed";
    ip_mreqn mreq{};
    ::inet_pton(AF_INET, group, &mreq.imr_multiaddr);
    if (::setsockopt(rx.fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) != 0) return "join failed";
    auto* d = reinterpret_cast<sockaddr_in*>(&dest);
    d->sin_family = AF_INET;
    d->sin_port = htons(port);
    ::inet_pton(AF_INET, group, &d->sin_addr);
    len = sizeof(sockaddr_in);
  } else {
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_port = htons(port);
    if (::bind(rx.fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return "bind failed";
    ipv6_mreq mreq{};
    ::inet_pton(AF_INET6, group, &mreq.ipv6mr_multiaddr);
    // Joins on the interface named v0; if_nametoindex gives 0 when there is none, which leaves the
    // choice to the kernel.
    mreq.ipv6mr_interface = ::if_nametoindex("v0");
    if (::setsockopt(rx.fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &mreq, sizeof mreq) != 0) return "join failed";
    // The sender leaves by the same interface the receiver joined on.
    unsigned ifindex = mreq.ipv6mr_interface;
    ::setsockopt(tx.fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &ifindex, sizeof ifindex);
    auto* d = reinterpret_cast<sockaddr_in6*>(&dest);
    d->sin6_family = AF_INET6;
    d->sin6_port = htons(port);
    ::inet_pton(AF_INET6, group, &d->sin6_addr);
    len = sizeof(sockaddr_in6);
  }
  const char msg[] = "hello";
  if (::sendto(tx.fd, msg, sizeof msg, 0, reinterpret_cast<sockaddr*>(&dest), len) < 0) return "send failed";
  pollfd p{rx.fd, POLLIN, 0};
  // A 2 s poll turns a datagram that never arrives into "timed out" instead of a blocking recv.
  if (::poll(&p, 1, 2000) != 1) return "timed out";
  char buf[64] = {};
  // One byte is kept back, so buf stays zero-terminated; the six bytes sent include the terminator
  // of "hello".
  ssize_t n = ::recv(rx.fd, buf, sizeof buf - 1, 0);
  return n > 0 ? std::string(buf) : "recv failed";
}

struct Case {
  const char* what;
  int family;
  const char* group;
  unsigned short port;
};

class NetnsRun : public ::testing::TestWithParam<Case> {};

TEST_P(NetnsRun, DeliversMulticast) {
  if (!insideNamespace()) GTEST_SKIP() << "run inside tools/netns-run";
  const Case& c = GetParam();
  EXPECT_EQ(roundTrip(c.family, c.group, c.port), "hello") << c.what;
}

// The test names come from the family, so the two cases get the distinct names IPv4 and IPv6.
INSTANTIATE_TEST_SUITE_P(Families, NetnsRun,
    ::testing::Values(Case{"IPv4", AF_INET, "234.5.6.7", 47001},
                      Case{"IPv6", AF_INET6, "ff15::1234", 47002}),
    [](const auto& p) { return std::string(p.param.family == AF_INET ? "IPv4" : "IPv6"); });

}  // namespace
