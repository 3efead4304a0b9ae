/*
 * Keeps a process-wide count of network users under one mutex. The first initialize also resolves
 * the host name to its IPv4 addresses and keeps the last one as numeric text, which
 * getLocalAddress hands out without taking the lock.
 */
#include "zenetwork.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

namespace {

std::mutex g_lock;
int g_users = 0;            // guarded by g_lock
zeString g_localAddress;    // written only by the first start, under g_lock

// The last IPv4 address the host name resolves to, or "".
zeString findLocalAddress() {
  // The name gets one byte less than the buffer, so the zeroed last byte always ends even a
  // truncated name.
  char host[257] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return zeString();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &list) != 0) return zeString();
  zeString found;
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    char text[256];
    // Each address that converts overwrites found, so the last convertible one in the list is
    // kept.
    if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
      found = text;
  }
  ::freeaddrinfo(list);
  return found;
}

}  // namespace

bool zeNetwork::initialize() {
  std::lock_guard<std::mutex> guard(g_lock);
  // The lookup runs whenever the count rises from 0, so a start after every user has shut down
  // looks the address up again.
  if (g_users == 0) g_localAddress = findLocalAddress();
  ++g_users;
  return true;
}

bool zeNetwork::shutdown() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_users > 0) --g_users;
  return true;
}

const zeString& zeNetwork::getLocalAddress() { return g_localAddress; }

int zeNetwork::getUserCount() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_users;
}
