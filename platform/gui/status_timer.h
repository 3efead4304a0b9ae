// A program's status timer: a window timer whose ticks an engine can pause
// from any thread. The engine raises "TimerStop" before its graph work and
// "TimerStart" after it; pause() takes effect before the raising thread
// goes on (an atomic flag read at the start of every tick), so no status
// tick starts in between, and the engine never waits for the GUI thread.
//
// Threads: pause() and resume() from any thread; the rest on the GUI thread.
#pragma once

#include <QTimer>

#include <atomic>
#include <functional>

namespace platform::gui {

class StatusTimer {
 public:
  explicit StatusTimer(int intervalMs);
  StatusTimer(const StatusTimer&) = delete;
  StatusTimer& operator=(const StatusTimer&) = delete;

  void setOnTick(std::function<void()> onTick) { _onTick = std::move(onTick); }
  // The window timer's own switch (Enabled); ends a rest.
  void setEnabled(bool enabled);
  // Off now and on again after `ms`, the GUI running meanwhile: a remote
  // panel's status rests so while the remote host ends on its quit flag.
  void restFor(int ms);
  // While the timer is on, one tick more `ms` from now (a tick that left
  // work it could not do within its time); its own ticks go on as before.
  void soon(int ms);
  // Whether the tick soon() asked for is still to come.
  bool soonPending() const { return _soon.isActive(); }
  bool enabled() const { return _timer.isActive(); }
  int interval() const { return _timer.interval(); }

  // "TimerStop" / "TimerStart": ticks are skipped while paused.
  void pause() { _paused.store(true); }
  void resume() { _paused.store(false); }
  bool paused() const { return _paused.load(); }

  // One tick as the timer would run it (skipped while paused); true when it ran.
  bool tick();

 private:
  QTimer _timer;
  QTimer _rest;  // single shot: the end of restFor
  QTimer _soon;  // single shot: the tick soon() asked for
  std::function<void()> _onTick;
  std::atomic<bool> _paused{false};
};

}  // namespace platform::gui
