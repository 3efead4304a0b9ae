/*
 * Runs queued remote calls one at a time on a thread started by the constructor. hand queues a
 * call under the mutex, or updates the arguments of a waiting call of the same name unless that
 * name is unmerged. loop runs calls from the front of the queue. The _handed and _done counters
 * let settle wait for everything queued before it. stop drops what waits, counts those calls as
 * done and joins the thread.
 */
#include "remote_work.h"

#include <algorithm>

#include "koNotify.h"
#include "remote_call.h"

namespace engines {

// _thread is declared last, so the loop starts only after _run, _unmerged and the queue state are
// built.
RemoteWork::RemoteWork(Run run, std::initializer_list<const char*> unmerged)
    : _run(std::move(run)), _unmerged(unmerged.begin(), unmerged.end()), _thread([this] { loop(); }) {}

RemoteWork::~RemoteWork() { stop(); }

bool RemoteWork::merges(const koString& name) const {
  return std::find(_unmerged.begin(), _unmerged.end(), name) == _unmerged.end();
}

bool RemoteWork::hand(const koString& name, const vzInvokeData& arguments) {
  {
    std::lock_guard<std::mutex> guard(_mutex);
    if (_stopped) return false;
    const auto same = std::find_if(_waiting.begin(), _waiting.end(), [&](const Call& c) { return c.name == name; });
    // A merged call does not raise _handed, because the waiting call it updates is already
    // counted, so settle's target stays reachable.
    if (same != _waiting.end() && merges(name)) {
      same->arguments = arguments;
      return true;
    }
    if (_waiting.size() >= kMaxWaiting) {
      koNotify::post(koNotify::Warn, "remote call %s dropped: %zu calls wait already", name.c_str(), _waiting.size());
      return false;
    }
    _waiting.push_back({name, arguments});
    ++_handed;
  }
  _changed.notify_all();
  return true;
}

bool RemoteWork::settle(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> guard(_mutex);
  const unsigned long target = _handed;
  return _changed.wait_for(guard, limit, [&] { return _stopped || _done >= target; });
}

void RemoteWork::stop() {
  {
    std::lock_guard<std::mutex> guard(_mutex);
    _stopped = true;
    // Dropped calls count as done, so any settle waiting on them can end.
    _done += _waiting.size();
    _waiting.clear();
  }
  _changed.notify_all();
  if (_thread.joinable()) _thread.join();
}

void RemoteWork::loop() {
  RemoteCallScope remote;  // every call here came from a remote caller
  for (;;) {
    Call call;
    {
      std::unique_lock<std::mutex> guard(_mutex);
      _changed.wait(guard, [this] { return _stopped || !_waiting.empty(); });
      if (_stopped) return;
      call = std::move(_waiting.front());
      _waiting.pop_front();
    }
    // Runs outside the lock, so hand and settle are not blocked during a long call.
    _run(call.name, call.arguments);
    {
      std::lock_guard<std::mutex> guard(_mutex);
      ++_done;
    }
    _changed.notify_all();
  }
}

}  // namespace engines
