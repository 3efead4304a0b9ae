// Installs FakeMice as the attached pointer devices for one test, and keeps
// a view of each so the test can script it after a filter took it.
#pragma once

#include <memory>
#include <vector>

#include "fake_mouse.h"
#include "mouse.h"

class FakeMice {
 public:
  explicit FakeMice(int count, platform::input::ScreenSize screen = {1024, 768}) {
    _previous = platform::input::setMouseLister([this, count, screen] {
      std::vector<std::unique_ptr<platform::input::Mouse>> mice;
      for (int i = 0; i < count; ++i) {
        auto mouse = std::make_unique<platform::input::FakeMouse>(std::vector<platform::input::FakeMouse::Step>{}, screen);
        made.push_back(mouse.get());
        mice.push_back(std::move(mouse));
      }
      return mice;
    });
  }
  ~FakeMice() { platform::input::setMouseLister(_previous); }
  FakeMice(const FakeMice&) = delete;
  FakeMice& operator=(const FakeMice&) = delete;

  // Every fake made so far, in listing order (owned by whoever took them).
  std::vector<platform::input::FakeMouse*> made;

 private:
  platform::input::MouseLister _previous;
};
