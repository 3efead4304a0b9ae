/*
 * Builds the device list once, at construction, from the platform's attached mice.
 */
#include "MouseDeviceList.h"

#include "InputSystem.h"
#include "mouse.h"

MouseDeviceList::MouseDeviceList() {
  // While InputSystem's count is 0, no enumeration happens and the list stays empty.
  if (!InputSystem::get()) return;
  for (std::unique_ptr<platform::input::Mouse>& mouse : platform::input::attachedMice())
    if (mouse) _devices.push_back(std::make_unique<MouseDevice>(std::move(mouse)));
}

MouseDeviceList::~MouseDeviceList() = default;

std::unique_ptr<MouseDevice> MouseDeviceList::takeFirst() {
  if (_devices.empty()) return nullptr;
  std::unique_ptr<MouseDevice> first = std::move(_devices.front());
  // Erasing shifts the rest, so the next call returns the former second device.
  _devices.erase(_devices.begin());
  return first;
}
