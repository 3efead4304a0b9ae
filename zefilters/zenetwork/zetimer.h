// zeTimer: a one-shot or periodic timer whose descriptor becomes readable when it
// fires and stays so until a wait takes the expiry (consume) or clear() drops it.
// The group socket polls one beside its socket so that another thread can abort a
// blocked wait.
#pragma once

#include <cstdint>

class zeTimer {
 public:
  zeTimer();
  zeTimer(const zeTimer&) = delete;
  zeTimer& operator=(const zeTimer&) = delete;
  ~zeTimer();

  // Arms the timer. A negative due time is relative, in 100 ns units; zero or a
  // positive due time fires at once. The period is in milliseconds, 0 for once.
  // False without a timer.
  bool set(int64_t dueTime, long period);
  // Disarms and drops an expiry already signalled (a re-armed timerfd starts
  // counting anew). False without a timer.
  bool cancel();
  // Takes a signalled expiry; true when there was one.
  bool consume();
  // The descriptor to poll for readability; -1 when no timer could be created.
  int getHandle() const { return _fd; }

 private:
  int _fd = -1;
  int64_t _dueTime = 0;
};
