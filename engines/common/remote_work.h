// The remote calls that may take long (a graph rebuild, a sender that first
// sends what it holds), carried out on a thread of their own so that the
// skeleton's channel stays free: it answers queries while a rebuild runs.
//
// Calls run one after another in the order they came; a call of a name that
// waits to run replaces the one waiting (its newer arguments win), except
// for names that must not merge (freeze on and off). At most kMaxWaiting
// calls wait; a call beyond that is dropped and reported. Queries do not
// wait for them: a caller that sets and reads at once may read the value
// before, until the call ran.
//
// Threads: hand from the channel's thread, settle from any; the work runs on the
// own thread, which stop (or the destructor) joins: never call them with a
// lock the work may take.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "koString.h"
#include "vzInvokeData.h"

namespace engines {

class RemoteWork {
 public:
  using Run = std::function<void(const koString& name, vzInvokeData& arguments)>;
  static constexpr size_t kMaxWaiting = 64;

  // `run` carries one call out (on the work thread); `unmerged` lists the
  // names whose calls never replace one another.
  RemoteWork(Run run, std::initializer_list<const char*> unmerged);
  ~RemoteWork();
  RemoteWork(const RemoteWork&) = delete;
  RemoteWork& operator=(const RemoteWork&) = delete;

  // Queues a copy of the call; false when it was dropped (full or stopped).
  bool hand(const koString& name, const vzInvokeData& arguments);
  // Waits until every call handed over before has run, at most `limit`;
  // true when they have.
  bool settle(std::chrono::milliseconds limit);
  // Drops what waits, waits for the call running and ends the thread.
  void stop();

 private:
  struct Call {
    koString name;
    vzInvokeData arguments;
  };
  void loop();
  bool merges(const koString& name) const;

  Run _run;
  std::vector<koString> _unmerged;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<Call> _waiting;   // guarded by _mutex
  unsigned long _handed = 0;   // calls queued so far; guarded by _mutex
  unsigned long _done = 0;     // calls run or dropped so far; guarded by _mutex
  bool _stopped = false;       // guarded by _mutex
  std::thread _thread;
};

}  // namespace engines
