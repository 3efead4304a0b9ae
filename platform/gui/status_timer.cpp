#include "status_timer.h"

namespace platform::gui {

StatusTimer::StatusTimer(int intervalMs) {
  _timer.setInterval(intervalMs);
  QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
}

void StatusTimer::setEnabled(bool enabled) {
  if (enabled)
    _timer.start();
  else
    _timer.stop();
}

bool StatusTimer::tick() {
  if (_paused.load() || !_onTick) return false;
  _onTick();
  return true;
}

}  // namespace platform::gui
