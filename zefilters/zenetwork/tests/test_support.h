// Test helpers: messages that carry their own index and can be checked byte for
// byte, and a port per test case.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "zesenderid.h"

namespace testmsg {

// Message index i of n bytes: the index in the first four bytes (when they fit), then
// bytes that depend on index and position.
inline std::vector<char> make(uint32_t index, uint32_t n) {
  std::vector<char> m(n);
  for (uint32_t k = 0; k < n; ++k) m[k] = static_cast<char>((k * 131u + index * 7u + (k >> 8)) & 0xFF);
  for (uint32_t k = 0; k < 4 && k < n; ++k) m[k] = static_cast<char>(index >> (8 * k));
  return m;
}

// The index a message claims (-1 when shorter than four bytes).
inline long indexOf(const char* data, uint32_t n) {
  if (n < 4) return -1;
  const auto* u = reinterpret_cast<const unsigned char*>(data);
  return static_cast<long>(uint32_t{u[0]} | uint32_t{u[1]} << 8 | uint32_t{u[2]} << 16 | uint32_t{u[3]} << 24);
}

// The id of a sender at a numeric IPv4 address and port.
inline zeSenderId senderId(const char* address, uint16_t port) {
  sockaddr_storage from{};
  auto& in = reinterpret_cast<sockaddr_in&>(from);
  in.sin_family = AF_INET;
  in.sin_port = htons(port);
  inet_pton(AF_INET, address, &in.sin_addr);
  return zeSenderId::of(from);
}

// memcmp that also takes null pointers for zero lengths.
inline bool sameBytes(const void* a, const void* b, size_t n) { return n == 0 || std::memcmp(a, b, n) == 0; }

// Collects what a callback-mode receiver delivers.
struct Inbox {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::vector<char>> messages;

  static void proc(char* data, uint32_t length, void* user) {
    auto* self = static_cast<Inbox*>(user);
    std::lock_guard<std::mutex> g(self->lock);
    self->messages.emplace_back(data, data + length);
    self->arrived.notify_all();
  }
  bool waitFor(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> g(lock);
    return arrived.wait_for(g, limit, [&] { return messages.size() >= n; });
  }
};

inline bool inNamespace() { return std::getenv("VARZEL_NETNS") != nullptr; }

// CTest runs every case as its own process, in parallel, in one namespace: each case
// takes a port of its own.
inline uint16_t portOfThisTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  return static_cast<uint16_t>(40000 + std::hash<std::string>()(name) % 20000);
}

}  // namespace testmsg

#define REQUIRE_NAMESPACE() \
  if (!testmsg::inNamespace()) GTEST_SKIP() << "run inside tools/netns-run"
