// The video format transformer's control interface and class id, as the
// filter wrappers call it. Slots 0 to 2 are IUnknown's; declaration order
// is slot order. Every method answers S_OK. Resolutions are
// VideoResolutionEnum codes (16: any / the input's), colours VideoColorEnum.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_Reshaper = platform::com::guid("{72AE0C79-3FEF-4529-A029-56B2C58E59E1}");
inline constexpr IID IID_IvzReshaper = platform::com::guid("{4073C6BC-9BFD-4A07-A1CE-A81147CEC8F4}");

class IvzReshaper : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzReshaper;

  virtual HRESULT getInputVideoResolution(int* code) = 0;  // 3
  virtual HRESULT setInputVideoResolution(int code) = 0;
  virtual HRESULT resetInputVideoResolution() = 0;
  virtual HRESULT getInputVideoColor(int* code) = 0;  // 6
  virtual HRESULT setInputVideoColor(int code) = 0;
  virtual HRESULT resetInputVideoColor() = 0;
  virtual HRESULT getOutputVideoResolution(int* code) = 0;  // 9
  virtual HRESULT setOutputVideoResolution(int code) = 0;
  virtual HRESULT resetOutputVideoResolution() = 0;
  virtual HRESULT getActualInputVideoResolution(int* code) = 0;  // 12
  virtual HRESULT getActualInputVideoColor(int* code) = 0;
  virtual HRESULT getActualOutputVideoResolution(int* code) = 0;

 protected:
  ~IvzReshaper() = default;
};
