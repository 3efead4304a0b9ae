/*
 * A mutex-guarded queue of scripted steps, so push and poll may run on different threads.
 */
#include "fake_mouse.h"

namespace platform::input {

FakeMouse::FakeMouse(std::vector<Step> script, ScreenSize screen)
    : _script(script.begin(), script.end()), _screen(screen) {}

void FakeMouse::push(Step step) {
  std::lock_guard lock(_mutex);
  _script.push_back(step);
}

void FakeMouse::setScreenSize(ScreenSize screen) {
  std::lock_guard lock(_mutex);
  _screen = screen;
}

int FakeMouse::polls() const {
  std::lock_guard lock(_mutex);
  return _polls;
}

bool FakeMouse::poll(MouseState& state) {
  std::lock_guard lock(_mutex);
  ++_polls;
  if (_script.empty()) {
    // The wheel is zeroed because it counts movement since the previous poll.
    _last.wheel = 0;
    state = _last;
    return true;
  }
  const Step step = _script.front();
  _script.pop_front();
  // A failing step is used up but keeps _last and the caller's state.
  if (step.fails) return false;
  _last = step.state;
  state = _last;
  return true;
}

ScreenSize FakeMouse::screenSize() {
  std::lock_guard lock(_mutex);
  return _screen;
}

}  // namespace platform::input
