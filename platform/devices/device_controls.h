// The adjustable controls of a capture device (V4L2 controls, ALSA mixer
// elements) as the device property page shows them, and the private
// interface through which the page reaches a filter's controls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "unknown.h"

namespace platform::devices {

struct DeviceControl {
  enum class KindEnum { Integer, Boolean };
  std::uint32_t id = 0;  // the device's own number for the control
  std::string name;
  KindEnum kind = KindEnum::Integer;
  long minimum = 0, maximum = 0, step = 1, value = 0;
};

class DeviceControls {
 public:
  virtual ~DeviceControls() = default;
  // The controls now, with their current values.
  virtual std::vector<DeviceControl> list() = 0;
  // Sets one control; false when the device refuses.
  virtual bool set(std::uint32_t id, long value) = 0;
};

// The controls of a V4L2 device (integer, boolean and menu controls;
// menus as integers); null when the device does not open.
std::unique_ptr<DeviceControls> openV4l2Controls(const std::string& path);
// The volume and switch elements of the ALSA card behind a PCM name
// ("plughw:1,0" -> card 1; "default" -> the first card); null without one.
std::unique_ptr<DeviceControls> openAlsaMixerControls(const std::string& pcm, bool capture);

}  // namespace platform::devices

inline constexpr IID IID_IvzDeviceControls = platform::com::guid("{4E7A9C21-3B58-4D06-A1F2-6C8D0E93B714}");

// Answered by the capture filters: their device's controls (null without a device).
class IvzDeviceControls : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzDeviceControls;
  // A new handle on the controls, owned by the caller.
  virtual std::unique_ptr<platform::devices::DeviceControls> openControls() = 0;

 protected:
  ~IvzDeviceControls() = default;
};
