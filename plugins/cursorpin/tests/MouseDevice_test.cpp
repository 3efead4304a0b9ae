/*
 * Tests the shared input system, the device list and a mouse device reading a scripted fake. Input
 * must be started before devices can be listed. The list hands out devices one at a time, and a
 * device polls its source, keeping its last good reading when a poll fails.
 */
#include "MouseDevice.h"

#include <gtest/gtest.h>

#include "fake_mice.h"
#include "InputSystem.h"
#include "MouseDeviceList.h"

using platform::input::FakeMouse;

namespace {

TEST(InputSystem, OpensOnceForManyUsersAndClosesWithTheLast) {
  // Counting from the current value keeps the check independent of openings made earlier.
  const int before = InputSystem::openings();
  EXPECT_TRUE(InputSystem::start("Cursorpin"));
  EXPECT_TRUE(InputSystem::start("Cursorpin"));
  EXPECT_EQ(InputSystem::openings(), before + 1);
  InputSystem::release();
  // Still open after the first release, because one user remains.
  EXPECT_TRUE(InputSystem::get());
  InputSystem::release();
  EXPECT_FALSE(InputSystem::get());
  InputSystem::release();  // already closed: nothing
  EXPECT_FALSE(InputSystem::get());
}

TEST(MouseDeviceList, ListsOnlyWhileInputIsStarted) {
  FakeMice mice(3);
  // Before input is started, nothing is listed even though mice exist.
  EXPECT_FALSE(MouseDeviceList().hasDevices());
  ASSERT_TRUE(InputSystem::start("Cursorpin"));
  {
    MouseDeviceList list;
    ASSERT_TRUE(list.hasDevices());
    std::unique_ptr<MouseDevice> first = list.takeFirst();
    ASSERT_TRUE(first);
    mice.made[0]->push({{7, 8, 0, 0}});
    ASSERT_TRUE(first->poll());
    EXPECT_EQ(first->getX(), 7);  // the first listed device
    // Each takeFirst removes a device, so three mice give three devices and then null.
    EXPECT_TRUE(list.takeFirst());
    EXPECT_TRUE(list.takeFirst());
    EXPECT_FALSE(list.takeFirst());
  }
  InputSystem::release();
}

TEST(MouseDevice, ReadsButtonsWheelAndPosition) {
  // Each step gives x, y, a button bitmask and the wheel; 0b101 is buttons one and three.
  auto fake = std::make_unique<FakeMouse>(std::vector<FakeMouse::Step>{{{5, 6, 0b101, 120}}, {{5, 6, 0b101, 0}}});
  MouseDevice device(std::move(fake));
  ASSERT_TRUE(device.poll());
  EXPECT_EQ(device.getButtons(), 5);  // first and third buttons held
  EXPECT_EQ(device.getWheel(), 120);  // one notch
  ASSERT_TRUE(device.poll());
  EXPECT_EQ(device.getWheel(), 0);    // wheel still
  int w = 0, h = 0;
  device.getScreenSize(&w, &h);
  // The screen size the fake reports.
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

TEST(MouseDevice, RetriesALostDeviceABoundedNumberOfTimes) {
  const FakeMouse::Step lost{{}, true};
  std::vector<FakeMouse::Step> script = {{{1, 2, 1, 120}}};
  // kReadAttempts lost readings make the second poll fail after trying that many times.
  script.insert(script.end(), MouseDevice::kReadAttempts, lost);  // one whole poll lost
  // One more lost reading, then recovery, so the third poll succeeds on its second try.
  script.push_back(lost);
  script.push_back({{3, 4, 2, 0}});  // back within the next poll's attempts
  auto fake = std::make_unique<FakeMouse>(script);
  FakeMouse* view = fake.get();
  MouseDevice device(std::move(fake));
  ASSERT_TRUE(device.poll());
  EXPECT_FALSE(device.poll());
  EXPECT_EQ(view->polls(), 1 + MouseDevice::kReadAttempts);
  EXPECT_EQ(device.getButtons(), 1);  // previous reading kept
  EXPECT_EQ(device.getWheel(), 120);
  ASSERT_TRUE(device.poll());
  EXPECT_EQ(device.getButtons(), 2);
  EXPECT_EQ(device.getX(), 3);
}

}  // namespace
