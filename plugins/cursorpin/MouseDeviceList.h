// MouseDeviceList: the attached pointer devices, first the one to use. Empty
// while InputSystem is not started or when no device is attached.
//
// Threads: one at a time.
#pragma once

#include <memory>
#include <vector>

#include "MouseDevice.h"

class MouseDeviceList {
 public:
  MouseDeviceList();
  ~MouseDeviceList();
  MouseDeviceList(const MouseDeviceList&) = delete;
  MouseDeviceList& operator=(const MouseDeviceList&) = delete;

  bool hasDevices() const { return !_devices.empty(); }
  // Hands the first device to the caller; null when the list is empty.
  std::unique_ptr<MouseDevice> takeFirst();

 private:
  std::vector<std::unique_ptr<MouseDevice>> _devices;
};
