// zeRateController: paces datagrams to a maximum bit rate, counting 28 bytes of IP
// and UDP headers per datagram, as a token bucket. Sending charges a datagram's
// transmission time; time that passes earns it back, and idle time is saved up as
// credit up to the burst (15 ms of the rate by default), so the rate holds as the
// long-run average while a message that follows a pause leaves at once. A sender
// asks for credit for a batch of datagrams and sleeps once per batch, until the
// monotonic clock reaches that credit's deadline. A thread that waits here gets a
// timer slack of one microsecond, so that its sleeps end on time. The highest rate
// (0xFFFFFFFF) does not pace at all: datagrams leave as fast as the socket takes them.
// A new rate applies at once, to what is still owed too: a datagram charged at a
// low rate, whose time would run for minutes, is owed at the new rate from then on.
//
// Threads: the sending thread calls waitCredit, waitTurn and sent; interrupt may
// come from any thread and ends a wait at once (and every later one until resume);
// the rate may be set from any thread and wakes a wait to follow it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class zeRateController {
 public:
  static constexpr uint32_t kUnpaced = 0xFFFFFFFF;
  static constexpr uint32_t kDefaultBurst = 15'000;  // microseconds
  // Credit without limit: the highest rate.
  static constexpr int64_t kNoLimit = INT64_MAX;

  zeRateController();
  virtual ~zeRateController() = default;

  // Nanoseconds a datagram of n bytes takes at the maximum rate (0 unpaced).
  int64_t transmissionTime(uint32_t n) const;
  // Waits until the next datagram may leave and the credit covers `wanted`
  // nanoseconds beyond it (the burst at most); the credit then, in nanoseconds:
  // a datagram may leave while the credit spent before it stays within that.
  // At once when interrupted.
  int64_t waitCredit(int64_t wanted);
  // Pauses until the next datagram may leave.
  void waitTurn() { waitCredit(0); }
  // Charges `datagrams` datagrams of `bytes` bytes in all, just sent.
  void sent(uint64_t bytes, uint32_t datagrams = 1);
  // Measures the mean length of a one-millisecond sleep (about 100 ms) and keeps it.
  void calibrate();
  // Takes the process's one measurement instead: the first call starts it on a
  // thread of its own, and asking for the interval waits for it (at most 100 ms).
  void calibrateOnce();

  void interrupt();
  void resume();

  // When the next datagram may leave, in nanoseconds of the monotonic clock (with
  // credit, in the past).
  int64_t getNextDue() const { return _due; }

  // 0 is taken as 1.
  void setMaximumRate(uint32_t bitsPerSecond);
  uint32_t getMaximumRate() const { return _maximumRate; }
  // The most idle time saved up as credit, in microseconds of the rate; 0 paces
  // every datagram one transmission time after the one before.
  void setMaximumBurst(uint32_t microseconds) { _burst = int64_t{microseconds} * 1000; }
  uint32_t getMaximumBurst() const { return static_cast<uint32_t>(_burst.load() / 1000); }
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
  // Sleeps until `due`, an interrupt or a rate other than `rate`.
  void sleepUntil(int64_t due, uint32_t rate);
  // Sending thread: what is still owed, charged at the rate before, is owed at
  // `rate` from now on.
  void follow(uint32_t rate);

  static constexpr uint32_t kDefaultRate = 10'485'760;
  std::atomic<uint32_t> _maximumRate{kDefaultRate};
  std::atomic<int64_t> _burst{int64_t{kDefaultBurst} * 1000};  // nanoseconds
  uint32_t _systemBufferSize = 131'072;
  double _clockMinimumInterval = 1.0;
  bool _processInterval = false;  // the interval is the process's measurement
  // Sending thread: when the credit is zero; now - _due is the credit, up to the burst.
  int64_t _due = 0;
  uint32_t _pacedRate = kDefaultRate;  // sending thread: the rate _due was charged at
  std::atomic<bool> _interrupted{false};
  std::mutex _sleepLock;  // guards the sleep's wake-up together with _interrupted and _maximumRate
  std::condition_variable _wake;
};
