// The video extract filter's control interface and class id, fixed by what
// the filter wrappers call. Slots 0 to 2 are IUnknown's.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_VideoExtract = platform::com::guid("{FA25A260-B89A-4688-8897-681E51A7BBEC}");
inline constexpr IID IID_IvzVideoExtract = platform::com::guid("{CB9E80F7-E556-4B40-B619-D7A8D9FF9FA7}");

class IvzVideoExtract : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzVideoExtract;

  virtual HRESULT getOutputVideoResolution(int* code) = 0;  // 3
  virtual HRESULT setOutputVideoResolution(int code) = 0;

 protected:
  ~IvzVideoExtract() = default;
};
