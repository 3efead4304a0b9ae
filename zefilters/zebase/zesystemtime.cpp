#include "zesystemtime.h"

#include <time.h>

#include <mutex>

namespace {

int64_t readClock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return int64_t{ts.tv_sec} * 10'000'000 + ts.tv_nsec / 100;
}

int64_t systemCounter() { return readClock(CLOCK_MONOTONIC); }

// Millisecond precision, as the clock has always been based.
int64_t systemWallClock() { return readClock(CLOCK_REALTIME) / 10'000 * 10'000; }

// Process-wide clock state, guarded by lock().
struct ClockState {
  zeSystemTime::Source counter = &systemCounter;
  zeSystemTime::Source wallClock = &systemWallClock;
  int64_t base = 0;
  bool based = false;
};

ClockState& state() {
  static ClockState s;
  return s;
}

// A plain mutex, not the library's yielding lock: update runs around every paced
// datagram, and a yield per unlock would halve an unpaced sender's rate.
std::mutex& lock() {
  static std::mutex m;
  return m;
}

struct Locked {
  std::lock_guard<std::mutex> guard{lock()};
};

}  // namespace

zeSystemTime::zeSystemTime() {
  {
    Locked guard;
    ClockState& s = state();
    if (!s.based) {
      const int64_t wall = s.wallClock();
      s.base = wall - s.counter();
      s.based = true;
    }
  }
  update();
}

void zeSystemTime::update() {
  Locked guard;
  ClockState& s = state();
  const int64_t previous = _time;
  int64_t value = s.base + s.counter();
  if (value < previous) {
    // The counter drifted ahead of the wall clock, or the wall clock was set back:
    // pull the base back to the wall clock. Never wait for it to catch up.
    const int64_t wall = s.wallClock();
    s.base = wall - s.counter();
    value = s.base + s.counter();
    if (value < previous) value = previous;
  }
  _time = value;
}

void zeSystemTime::setSources(Source counter, Source wallClock) {
  Locked guard;
  ClockState& s = state();
  s.counter = counter != nullptr ? counter : &systemCounter;
  s.wallClock = wallClock != nullptr ? wallClock : &systemWallClock;
  s.based = false;
  s.base = 0;
}
