/*
 * Implements the reference clock over CLOCK_MONOTONIC, with a worker thread that fires advise
 * requests. Requests go into a cookie-keyed map under _lock. The thread scans the map, sets due
 * events, drops one-shot requests, moves periodic ones forward, then waits on _changed until the
 * earliest due time or a wakeup from add or the destructor.
 */
#include "graph_clock.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "log.h"

namespace platform::media {
REFERENCE_TIME GraphClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // For example, 2 s and 500 ns give 20,000,000 + 5 = 20,000,005 units.
  return static_cast<REFERENCE_TIME>(ts.tv_sec) * 10'000'000 + ts.tv_nsec / 100;
}

GraphClock::~GraphClock() {
  {
    std::lock_guard guard(_lock);
    _stopping = true;
  }
  _changed.notify_all();
  if (_thread.joinable()) _thread.join();
}

HRESULT GraphClock::GetTime(REFERENCE_TIME* time) {
  if (time == nullptr) return E_POINTER;
  *time = now();
  return S_OK;
}

HRESULT GraphClock::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, ClockEvent* event,
                               DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (event == nullptr) return E_POINTER;
  if (baseTime + streamTime <= 0) return E_INVALIDARG;
  return add({baseTime + streamTime, 0, event}, cookie);
}

HRESULT GraphClock::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME period, ClockEvent* event,
                                   DWORD_PTR* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (event == nullptr) return E_POINTER;
  if (startTime <= 0 || period <= 0) return E_INVALIDARG;
  return add({startTime, period, event}, cookie);
}

HRESULT GraphClock::Unadvise(DWORD_PTR cookie) {
  std::lock_guard guard(_lock);
  // The erase happens under _lock, and events are set only with _lock held, so the loop cannot set
  // this event afterwards.
  return _advices.erase(cookie) > 0 ? S_OK : S_FALSE;
}

HRESULT GraphClock::add(const Advice& advice, DWORD_PTR* cookie) {
  {
    std::lock_guard guard(_lock);
    // The thread starts on the first request. If it cannot start, the call fails without storing
    // the advice or using up a cookie.
    if (!_thread.joinable()) {
      try {
        _thread = std::thread([this] { adviseLoop(); });
      } catch (...) {
        platform::log::caught("GraphClock::add");
        return E_OUTOFMEMORY;
      }
    }
    *cookie = _nextCookie++;
    _advices.emplace(*cookie, advice);
  }
  // Waking the loop makes it recompute its wait, so a new request due earlier than the current
  // wait is not missed.
  _changed.notify_all();
  return S_OK;
}

// Signals what is due, then sleeps until the next due time or a change.
void GraphClock::adviseLoop() {
  std::unique_lock guard(_lock);
  while (!_stopping) {
    const REFERENCE_TIME t = now();
    REFERENCE_TIME next = INT64_MAX;
    for (auto it = _advices.begin(); it != _advices.end();) {
      Advice& a = it->second;
      if (a.due <= t) {
        a.event->set();
        if (a.period == 0) {
          it = _advices.erase(it);
          continue;
        }
        // A periodic advice that fell behind skips the periods it missed.
        a.due += std::max<REFERENCE_TIME>(1, (t - a.due) / a.period + 1) * a.period;
      }
      next = std::min(next, a.due);
      ++it;
    }
    // With no requests the loop waits until add or the destructor notifies. Otherwise it waits for
    // the gap to the next due time, converted from 100 ns units to nanoseconds.
    if (next == INT64_MAX)
      _changed.wait(guard);
    else
      _changed.wait_for(guard, std::chrono::nanoseconds((next - t) * 100));
  }
}

}  // namespace platform::media
