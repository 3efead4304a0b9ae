// A V4L2 video capture device as a source filter with one capture pin
// (PIN_CATEGORY_CAPTURE through IKsPropertySet). The device enumerator hands
// it the device path (IPersistPropertyBag); the mode is chosen then
// (chooseMode) and the pin offers that one type. IAMAnalogVideoDecoder is
// answered when the device has a tuner or TV-standard input.
//
// Threading: Load on the graph's thread while stopped; the streaming thread
// reads frames; _device is used by that thread only while streaming.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "device_classes.h"
#include "device_controls.h"
#include "property_page.h"
#include "persist_property_bag.h"
#include "source.h"
#include "v4l2_modes.h"

namespace platform::devices {

class V4l2Device;

class CVideoCapture : public CSource,
                      public IPersistPropertyBag,
                      public IAMAnalogVideoDecoder,
                      public IvzDeviceControls,
                      public ISpecifyPropertyPages {
 public:
  explicit CVideoCapture(HRESULT* phr);
  ~CVideoCapture() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPersistPropertyBag: opens the device "DevicePath" names.
  HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
  std::unique_ptr<DeviceControls> openControls() override;
  HRESULT GetPages(CAUUID* pages) override;
  // Opens a device by path (what Load does); false when it cannot capture.
  bool open(const std::string& path);

 private:
  class Pin;
  friend class Pin;
  std::unique_ptr<V4l2Device> _device;
  std::string _path;
  std::optional<CMediaType> _type;  // the type the pin offers
  std::optional<V4l2Mode> _mode;
  bool _analog = false;
};

}  // namespace platform::devices
