// CursorpinPacer: decides when the output pin's next sample leaves and whether
// it is full. While running it samples once per output minimum period until
// something changed, and sends a full sample at least every 2000 ms; while not
// running it sends a full sample once per period (at once the first time).
//
// Threads: the pin's streaming thread calls next(); start() before the
// stream's first sample. The pin lock is taken before the filter lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

class CursorpinSampler;

class CursorpinPacer {
 public:
  static constexpr std::uint32_t kFullInterval = 2000;  // ms

  // Milliseconds of a monotonic clock (wrapping), and a sleep of that unit.
  using Clock = std::function<std::uint32_t()>;
  using Sleep = std::function<void(std::uint32_t ms)>;

  explicit CursorpinPacer(CursorpinSampler& sampler, Clock clock = {}, Sleep sleep = {});

  // The stream starts: the last full sample counts as sent now.
  void start();
  // Waits for the next sample and writes it into `dest` (at least
  // PointerRecord::kFullSampleMaxSize bytes). True when it is full.
  bool next(std::uint8_t* dest, std::uint32_t* length);

 private:
  CursorpinSampler& _sampler;
  Clock _clock;
  Sleep _sleep;
  std::mutex _pinLock;  // the pin lock: guards the two below and spans next()
  std::uint32_t _lastFullTime = 0;
  bool _sentAny = false;
};
