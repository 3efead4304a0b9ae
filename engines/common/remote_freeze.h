// The end of a freeze that a remote caller started. A remote control
// freezes an engine while it reads a settings file into it and thaws it at
// the end; the thaw is a one-way call the network may lose, and a frozen
// engine has no graph (it sends or shows nothing). So the engine arms this
// watch whenever a remote call freezes it (again), and disarms it at every
// thaw and at a freeze of its own, whose caller thaws it in the same span.
// Armed for `limit`, the watch calls `thaw` on its own thread, holding no
// lock; the engine takes its lock there and ends the freeze, unless a thaw
// or a new freeze came meanwhile.
//
// Threads: follow and end under the engine lock, from any thread; the
// watch's own lock is a leaf. stop (and the destructor) without the engine
// lock: it joins the watch's thread, which may be waiting for that lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace engines {

// Longer than the slowest load of a settings file through a proxy
// (proxies/common/settings_load.h stops at 20 s).
inline constexpr std::chrono::milliseconds kRemoteFreezeLimit{30'000};

class RemoteFreeze {
 public:
  RemoteFreeze(std::chrono::milliseconds limit, std::function<void()> thaw);
  ~RemoteFreeze();
  RemoteFreeze(const RemoteFreeze&) = delete;
  RemoteFreeze& operator=(const RemoteFreeze&) = delete;

  // After a freeze (on) or a thaw that left the engine `frozen`: arms for a
  // remote caller's freeze (again: the limit runs from now), disarms at a
  // thaw and at a freeze of the engine's own.
  void follow(bool on, bool frozen);
  // In the watch's `thaw`: when the limit ran out since the last arm, with
  // no disarm, reports it and runs `thaw`, which answers whether the engine
  // is still frozen (its graph stayed busy): then it tries again later.
  void end(const std::function<bool()>& thaw);
  // Disarms and ends the thread (a later arm starts it again).
  void stop();

  std::chrono::milliseconds limit() const { return _limit; }

 private:
  void arm();
  void disarm();
  bool due() const;
  void watch();

  const std::chrono::milliseconds _limit;
  const std::function<void()> _thaw;
  mutable std::mutex _mutex;
  std::condition_variable _changed;
  std::optional<std::chrono::steady_clock::time_point> _end;  // while armed; guarded by _mutex
  bool _due = false;                                           // guarded by _mutex
  bool _stopped = false;                                       // the thread is to end; guarded by _mutex
  std::thread _thread;                                         // started under _mutex
};

}  // namespace engines
