/*
 * Checks FakeMouse's playback across threads, that an installed lister replaces the X11 lookup,
 * and that without a reachable display no device comes from either X11Mouse::open or attachedMice.
 */
#include "mouse.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "display_variable.h"
#include "fake_mouse.h"
#include "x11_mouse.h"

using platform::input::FakeMouse;
using platform::input::Mouse;
using platform::input::MouseState;
using platform::input::ScreenSize;
using platform::input::X11Mouse;

namespace {

TEST(FakeMouse, PlaysItsScriptThenHoldsTheLastStateWithAStillWheel) {
  // Steps are {x, y, buttons, wheel}; the third step only fails, and the fourth turns two notches
  // toward the user.
  FakeMouse mouse({{{10, 20, 0b101, 0}}, {{11, 21, 1, 120}}, {{}, true}, {{12, 22, 0, -240}}}, {1920, 1080});
  MouseState s;
  ASSERT_TRUE(mouse.poll(s));
  EXPECT_EQ(s, (MouseState{10, 20, 5, 0}));  // first and third buttons: mask 5
  ASSERT_TRUE(mouse.poll(s));
  EXPECT_EQ(s, (MouseState{11, 21, 1, 120}));
  EXPECT_FALSE(mouse.poll(s));               // a failed reading keeps the previous state
  EXPECT_EQ(s, (MouseState{11, 21, 1, 120}));
  ASSERT_TRUE(mouse.poll(s));
  EXPECT_EQ(s, (MouseState{12, 22, 0, -240}));
  ASSERT_TRUE(mouse.poll(s));
  EXPECT_EQ(s, (MouseState{12, 22, 0, 0}));
  // The failed poll counts too: five in all.
  EXPECT_EQ(mouse.polls(), 5);
  EXPECT_EQ(mouse.screenSize(), (ScreenSize{1920, 1080}));
}

TEST(FakeMouse, StepsMayBeAddedWhileAnotherThreadPolls) {
  FakeMouse mouse;
  std::thread feeder([&] {
    for (int i = 1; i <= 200; ++i) mouse.push({{i, i, 0, 0}});
  });
  // A poll on an empty script still answers true, so the loop spins until the feeder's last step
  // lands; steps come in order, so x at 200 means y is 200.
  MouseState s;
  while (s.x < 200) ASSERT_TRUE(mouse.poll(s));
  feeder.join();
  EXPECT_EQ(s.y, 200);
}

TEST(AttachedMice, AnInstalledListerReplacesTheWindowSystem) {
  auto previous = platform::input::setMouseLister([] {
    std::vector<std::unique_ptr<Mouse>> mice;
    for (int i = 0; i < 3; ++i) mice.push_back(std::make_unique<FakeMouse>(std::vector<FakeMouse::Step>{{{i, 0, 0, 0}}}));
    return mice;
  });
  EXPECT_FALSE(previous);
  auto mice = platform::input::attachedMice();
  ASSERT_EQ(mice.size(), 3u);
  MouseState s;
  ASSERT_TRUE(mice[2]->poll(s));
  EXPECT_EQ(s.x, 2);  // listed in order
  // This answers true because it hands back this test's lister, and it leaves none installed.
  EXPECT_TRUE(platform::input::setMouseLister({}));
}

TEST(AttachedMice, WithoutADisplayThereIsNoDevice) {
  struct Row {
    const char* display;
    const char* reason;
  };
  const Row rows[] = {
      {nullptr, "DISPLAY is not set"},
      {"", "DISPLAY is not set"},
      {":4711", "cannot open display :4711"},  // no server there
  };
  for (const auto& r : rows) {
    DisplayVariable display(r.display);
    std::string error;
    EXPECT_FALSE(X11Mouse::open(nullptr, &error));
    EXPECT_NE(error.find(r.reason), std::string::npos) << error;
    // With no lister installed, attachedMice falls back to X11Mouse::open and so lists nothing.
    EXPECT_TRUE(platform::input::attachedMice().empty()) << (r.display ? r.display : "(unset)");
  }
}

}  // namespace
