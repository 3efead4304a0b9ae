// A scripted mouse for tests: each poll plays the next step of the script;
// once it runs out, every poll repeats the last state with a still wheel.
// Every method may be called from any thread.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "mouse.h"

namespace platform::input {

class FakeMouse final : public Mouse {
 public:
  struct Step {
    MouseState state;
    bool fails = false;  // the poll fails and leaves the caller's state alone
  };

  explicit FakeMouse(std::vector<Step> script = {}, ScreenSize screen = {1024, 768});

  // Appends a step to the script.
  void push(Step step);
  void setScreenSize(ScreenSize screen);
  // How many polls were made.
  int polls() const;

  bool poll(MouseState& state) override;
  ScreenSize screenSize() override;

 private:
  mutable std::mutex _mutex;  // guards everything below
  std::deque<Step> _script;
  MouseState _last;
  ScreenSize _screen;
  int _polls = 0;
};

}  // namespace platform::input
