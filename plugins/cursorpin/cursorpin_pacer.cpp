/*
 * Paces the pointer output. Each next() call holds the pin lock for its whole wait. It reads the
 * period from the sampler, sleeps and samples until something changed or the full interval passed,
 * then lets the sampler write a full or delta record, and remembers when the last full one left.
 */
#include "cursorpin_pacer.h"

#include <chrono>
#include <thread>

#include "cursorpin_sampler.h"

namespace {

std::uint32_t monotonicMilliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Truncating to 32 bits wraps after 2^32 ms, about 49.7 days; the unsigned subtraction in next()
  // still gives the elapsed time across the wrap.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void sleepMilliseconds(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

CursorpinPacer::CursorpinPacer(CursorpinSampler& sampler, Clock clock, Sleep sleep)
    : _sampler(sampler),
      _clock(clock ? std::move(clock) : Clock(monotonicMilliseconds)),
      _sleep(sleep ? std::move(sleep) : Sleep(sleepMilliseconds)) {}

void CursorpinPacer::start() {
  const std::lock_guard lock(_pinLock);
  _lastFullTime = _clock();
  _sentAny = false;
}

bool CursorpinPacer::next(std::uint8_t* dest, std::uint32_t* length) {
  const std::lock_guard lock(_pinLock);
  std::uint32_t period = 0;
  _sampler.getOutputMinimumPeriod(&period);
  // Not running (paused): full samples, but no faster than one per period.
  if (!_sampler.isRunning() && _sentAny) _sleep(period);
  bool changed = false;  // whether this call's sampling found a change
  while (_sampler.isRunning()) {
    // The time test comes first, so a stream whose last full sample is 2000 ms or more old leaves
    // at once; a change found by the previous turn's sample() also ends the wait.
    if (_clock() - _lastFullTime >= kFullInterval || changed) break;
    _sampler.getOutputMinimumPeriod(&period);
    _sleep(period);  // without the filter lock, so setters get in
    changed = _sampler.sample();
  }
  const std::uint32_t now = _clock();
  // A delta is allowed only when less than 2000 ms has passed since the last full sample; for
  // example 1500 ms allows a delta, while 2000 ms forces a full one.
  const bool full = _sampler.writeSample(now - _lastFullTime < kFullInterval, dest, length);
  // Only a full sample restarts the interval; deltas leave it unchanged.
  if (full) _lastFullTime = now;
  _sentAny = true;
  return full;
}
