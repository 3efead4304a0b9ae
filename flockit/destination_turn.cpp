/*
 * Keeps a process-wide set of busy destination keys: take waits until its key is absent and
 * inserts it, give erases it and wakes the waiters.
 */
#include "destination_turn.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

std::mutex g_lock;
std::condition_variable g_given;
std::set<std::string> g_busy;  // destinations a message is on its way to; guarded by g_lock

}  // namespace

void DestinationTurn::setDestination(const std::string& address, unsigned short port) {
  _key = address + "/" + std::to_string(port);
}

void DestinationTurn::take() {
  std::unique_lock<std::mutex> lock(g_lock);
  g_given.wait(lock, [&] { return g_busy.count(_key) == 0; });
  g_busy.insert(_key);
}

void DestinationTurn::give() {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_busy.erase(_key);
  }
  // Wakes all waiters, since senders waiting on other keys share this one condition variable.
  g_given.notify_all();
}
