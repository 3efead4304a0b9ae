// zeSenderId: where a datagram came from, as the transport tells senders apart:
// the source's address and port. Two senders on one host share the address;
// their sockets' ports tell them apart. Compared as bytes, so that it can be
// checked for every packet.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>

struct zeSenderId {
  uint8_t address[16] = {};  // an IPv4 address in the first four bytes
  uint16_t port = 0;         // in network byte order
  uint16_t family = 0;       // AF_INET, AF_INET6, or 0 when not known

  bool operator==(const zeSenderId&) const = default;

  // The source of a received datagram; an unknown family gives the empty id.
  static zeSenderId of(const sockaddr_storage& from) {
    zeSenderId id;
    if (from.ss_family == AF_INET) {
      const auto& in = reinterpret_cast<const sockaddr_in&>(from);
      std::memcpy(id.address, &in.sin_addr, sizeof in.sin_addr);
      id.port = in.sin_port;
      id.family = AF_INET;
    } else if (from.ss_family == AF_INET6) {
      const auto& in6 = reinterpret_cast<const sockaddr_in6&>(from);
      std::memcpy(id.address, &in6.sin6_addr, sizeof in6.sin6_addr);
      id.port = in6.sin6_port;
      id.family = AF_INET6;
    }
    return id;
  }
};
