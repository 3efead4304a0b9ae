// The property page of a capture device: one slider per integer control and
// one check box per switch, from the filter's device controls
// (IvzDeviceControls); OK / Apply write the changed ones to the device.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base_property_page.h"
#include "device_controls.h"
#include "property_page.h"

namespace platform::devices {

inline constexpr CLSID CLSID_DeviceControlsPage = platform::com::guid("{A2C6E7F1-58D3-4B9A-8E04-1F7B3D62C9A5}");

// ISpecifyPropertyPages::GetPages of the capture filters: this page.
HRESULT deviceControlsPages(CAUUID* pages);

class CDeviceControlsPage : public CBasePropertyPage {
 public:
  explicit CDeviceControlsPage(HRESULT* phr);

  QWidget* CreateWidget() override;
  HRESULT OnConnect(IUnknown* object) override;
  HRESULT OnDisconnect() override;
  HRESULT OnApplyChanges() override;

  // What the page shows (after OnConnect).
  const std::vector<DeviceControl>& controls() const { return _controls; }

 private:
  void changed(std::uint32_t id, long value);

  std::unique_ptr<DeviceControls> _device;  // null without a device
  std::vector<DeviceControl> _controls;
  std::map<std::uint32_t, long> _pending;   // edits not yet applied
};

}  // namespace platform::devices
