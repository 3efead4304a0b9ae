// The video extract filter's custom interface and class ids. Both methods
// take the filter's settings lock and answer S_OK (E_POINTER for a null
// out-parameter).
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_VideoExtract = platform::com::guid("{FA25A260-B89A-4688-8897-681E51A7BBEC}");
inline constexpr IID IID_IvzVideoExtract = platform::com::guid("{CB9E80F7-E556-4B40-B619-D7A8D9FF9FA7}");
inline constexpr CLSID CLSID_VideoExtractProp = platform::com::guid("{0DEE2AC5-6E13-4F51-B18F-391F084B96AD}");

class IvzVideoExtract : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzVideoExtract;

  // The size of the region cut at the pointer, a resolution code 0..15;
  // 16 passes the whole frame; other codes give 176 x 144. Stored as given;
  // a change while connected asks the graph to reconnect the output.
  virtual HRESULT getOutputVideoResolution(int* code) = 0;
  virtual HRESULT setOutputVideoResolution(int code) = 0;

 protected:
  ~IvzVideoExtract() = default;
};
