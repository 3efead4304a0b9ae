// The system device enumerator (CLSID_SystemDeviceEnum): the devices and
// codecs of a category are the filter entries registered under it (video
// and audio input devices, video and audio compressors, audio renderers),
// in the order of their keys.
#pragma once

#include "com_object.h"
#include "device_interfaces.h"

namespace platform::media {

class SystemDeviceEnum final : public com::ComObject<ICreateDevEnum> {
 public:
  // S_FALSE and null for a category without entries.
  HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** devices, DWORD flags) override;
};

}  // namespace platform::media
