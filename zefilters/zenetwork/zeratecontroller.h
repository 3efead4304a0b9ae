// zeRateController: paces datagrams to a maximum bit rate, counting 28 bytes of IP
// and UDP headers per datagram. Sleeps whole milliseconds and yields for the rest.
//
// Threads: the sending thread calls wait and reset; interrupt may come from any
// thread and ends a wait at once (and every later one until resume).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "zesystemtime.h"

class zeRateController {
 public:
  zeRateController();
  virtual ~zeRateController() = default;

  // Pauses until n bytes just sent are due at the maximum rate.
  void wait(uint32_t n);
  // Stamps now, so idle time is not saved up for a burst.
  void reset();
  // Measures the mean length of a one-millisecond sleep (about 100 ms).
  void calibrate();

  void interrupt();
  void resume();

  void setMaximumRate(uint32_t bitsPerSecond) { _maximumRate = bitsPerSecond == 0 ? 1 : bitsPerSecond; }
  uint32_t getMaximumRate() const { return _maximumRate; }
  void setSystemBufferSize(uint32_t bytes) { _systemBufferSize = bytes == 0 ? 1 : bytes; }
  uint32_t getSystemBufferSize() const { return _systemBufferSize; }
  void setClockMinimumInterval(double seconds) { _clockMinimumInterval = seconds; }
  double getClockMinimumInterval() const { return _clockMinimumInterval; }

 private:
  double now();

  std::atomic<uint32_t> _maximumRate{10'485'760};
  uint32_t _systemBufferSize = 131'072;
  double _clockMinimumInterval = 1.0;
  double _lastStamp = 0;  // seconds: when the last datagram was due, or the last reset
  zeSystemTime _clock;
  std::atomic<bool> _interrupted{false};
  std::mutex _sleepLock;  // guards the sleep's wake-up together with _interrupted
  std::condition_variable _wake;
};
