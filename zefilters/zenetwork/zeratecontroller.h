// zeRateController: paces datagrams to a maximum bit rate, counting 28 bytes of IP
// and UDP headers per datagram. Every datagram has an absolute deadline on the
// monotonic clock, one transmission time after the previous one's; a wait sleeps
// until the deadline and spins at most the last few microseconds. A thread that
// waits here gets a timer slack of one microsecond, so that its sleeps end on time.
// The highest rate (0xFFFFFFFF) does not pace at all: datagrams leave as fast as
// the socket takes them.
//
// Threads: the sending thread calls waitTurn, sent, wait and reset; interrupt may
// come from any thread and ends a wait at once (and every later one until resume).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class zeRateController {
 public:
  static constexpr uint32_t kUnpaced = 0xFFFFFFFF;
  // A wait shorter than this is spun out rather than slept (nanoseconds).
  static constexpr int64_t kSpinNanoseconds = 5'000;

  zeRateController();
  virtual ~zeRateController() = default;

  // Pauses until the next datagram is due.
  void waitTurn();
  // Charges a datagram of n bytes just sent: the next one is due a transmission time
  // later. A sender that fell behind (descheduled, a slow send) makes up at most one
  // millisecond, so it never bursts more than that at the receivers.
  void sent(uint32_t n);
  // Both: pauses until n bytes just sent are paid for.
  void wait(uint32_t n) {
    sent(n);
    waitTurn();
  }
  // At the start of a message: idle time is not saved up for a burst, while a
  // datagram still unpaid for keeps the next one waiting.
  void reset();
  // Measures the mean length of a one-millisecond sleep (about 100 ms) and keeps it.
  void calibrate();
  // Takes the process's one measurement instead: the first call starts it on a
  // thread of its own, and asking for the interval waits for it (at most 100 ms).
  void calibrateOnce();

  void interrupt();
  void resume();

  // When the next datagram is due, in nanoseconds of the monotonic clock.
  int64_t getNextDue() const { return _due; }

  void setMaximumRate(uint32_t bitsPerSecond) { _maximumRate = bitsPerSecond == 0 ? 1 : bitsPerSecond; }
  uint32_t getMaximumRate() const { return _maximumRate; }
  void setSystemBufferSize(uint32_t bytes) { _systemBufferSize = bytes == 0 ? 1 : bytes; }
  uint32_t getSystemBufferSize() const { return _systemBufferSize; }
  void setClockMinimumInterval(double seconds) {
    _clockMinimumInterval = seconds;
    _processInterval = false;
  }
  double getClockMinimumInterval() const;

  // Nanoseconds of the monotonic clock.
  static int64_t now();

 private:
  // Sleeps (or, for the last few microseconds, spins) until `due` or an interrupt.
  void sleepUntil(int64_t due);

  std::atomic<uint32_t> _maximumRate{10'485'760};
  uint32_t _systemBufferSize = 131'072;
  double _clockMinimumInterval = 1.0;
  bool _processInterval = false;  // the interval is the process's measurement
  int64_t _due = 0;  // sending thread: when the next datagram may leave
  std::atomic<bool> _interrupted{false};
  std::mutex _sleepLock;  // guards the sleep's wake-up together with _interrupted
  std::condition_variable _wake;
};
