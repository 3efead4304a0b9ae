// How a device filter learns which device it stands for: the moniker that
// creates it hands it the device's property bag ("FriendlyName", "CLSID",
// "DevicePath": the device's key in its category).
#pragma once

#include "device_interfaces.h"

inline constexpr IID IID_IPersistPropertyBag = platform::com::guid("{5D1F4C0A-7E39-4B4C-9E0B-3F6A2D81C7E4}");

class IPersistPropertyBag : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IPersistPropertyBag;

  virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};
