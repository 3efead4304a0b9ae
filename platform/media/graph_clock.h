// The graph's reference clock: monotonic time in 100 ns units, and advise
// requests that set a ClockEvent once at a given time or periodically.
//
// Threading: every method may be called from any thread. The advise thread
// starts at the first request and ends with the clock. _lock guards the
// request list and the stop flag; events are set with it held, so no event
// is set after Unadvise returned.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "com_object.h"
#include "clock_event.h"
#include "filter_interfaces.h"

namespace platform::media {

class GraphClock : public com::ComObject<IReferenceClock> {
 public:
  // The monotonic time in 100 ns units.
  static REFERENCE_TIME now();

  HRESULT GetTime(REFERENCE_TIME* time) override;
  HRESULT AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, ClockEvent* event,
                     DWORD_PTR* cookie) override;
  HRESULT AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME period, ClockEvent* event,
                         DWORD_PTR* cookie) override;
  HRESULT Unadvise(DWORD_PTR cookie) override;

 protected:
  ~GraphClock() override;

 private:
  struct Advice {
    REFERENCE_TIME due;
    REFERENCE_TIME period;  // 0 for a single advice
    ClockEvent* event;  // owned by the caller until unadvised or fired
  };

  HRESULT add(const Advice& advice, DWORD_PTR* cookie);
  void adviseLoop();

  std::mutex _lock;
  std::condition_variable _changed;
  std::map<DWORD_PTR, Advice> _advices;  // by cookie; guarded by _lock
  DWORD_PTR _nextCookie = 1;             // guarded by _lock
  bool _stopping = false;                // guarded by _lock
  std::thread _thread;                   // started under _lock
};

}  // namespace platform::media
