// An ALSA capture device as a source filter with one capture pin
// (PIN_CATEGORY_CAPTURE through IKsPropertySet) delivering 16-bit stereo
// PCM at 44.1 kHz (the "plughw" devices convert). The pin answers
// IAMBufferNegotiation: the suggested buffer size becomes the ALSA period
// and the suggested count the number of periods.
//
// Threading: Load and the negotiation on the graph's thread while stopped;
// the streaming thread owns the open PCM.
#pragma once

#include <string>

#include "device_classes.h"
#include "device_controls.h"
#include "property_page.h"
#include "media_type.h"
#include "persist_property_bag.h"
#include "source.h"

namespace platform::devices {

// The buffers a capture pin asks for: `suggested` members above 0 are
// taken (the size rounded down to whole frames, at least one frame and at
// most one second; at most 64 buffers), the rest are 50 ms and 8 buffers.
ALLOCATOR_PROPERTIES audioCaptureBuffers(const ALLOCATOR_PROPERTIES& suggested, unsigned blockAlign,
                                         unsigned bytesPerSecond);

// The type the capture pin offers.
CMediaType audioCaptureType();

class CAudioCapture : public CSource, public IPersistPropertyBag, public IvzDeviceControls, public ISpecifyPropertyPages {
 public:
  explicit CAudioCapture(HRESULT* phr, std::string device = "default");

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
  // The capture elements of the device's card.
  std::unique_ptr<DeviceControls> openControls() override;
  HRESULT GetPages(CAUUID* pages) override;

 private:
  class Pin;
  std::string _device;  // set while stopped
};

}  // namespace platform::devices
