/*
 * Drives _onTick from three QTimers. _timer repeats at the interval, _rest restarts it when
 * restFor ends, and _soon adds one extra tick. Every path goes through tick(), which skips while
 * paused.
 */
#include "status_timer.h"

namespace platform::gui {

StatusTimer::StatusTimer(int intervalMs) {
  _timer.setInterval(intervalMs);
  QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
  _rest.setSingleShot(true);
  _rest.setTimerType(Qt::PreciseTimer);
  QObject::connect(&_rest, &QTimer::timeout, [this] { _timer.start(); });
  _soon.setSingleShot(true);
  QObject::connect(&_soon, &QTimer::timeout, [this] {
    // The extra tick is skipped if the timer was stopped or rested after soon() armed it.
    if (_timer.isActive()) tick();
  });
}

void StatusTimer::setEnabled(bool enabled) {
  // Stopping the single shots keeps a pending rest from restarting a timer that was just disabled.
  _rest.stop();
  _soon.stop();
  if (enabled)
    _timer.start();
  else
    _timer.stop();
}

void StatusTimer::restFor(int ms) {
  _timer.stop();
  _soon.stop();
  _rest.start(ms);
}

void StatusTimer::soon(int ms) {
  if (_timer.isActive()) _soon.start(ms);
}

bool StatusTimer::tick() {
  if (_paused.load() || !_onTick) return false;
  _onTick();
  return true;
}

}  // namespace platform::gui
