// The custom interface of the non-linear zoom, with its class ids. Every
// method answers S_OK and runs under the filter's settings lock; a setter
// given the stored value does nothing.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_Bulgelens = platform::com::guid("{E32DBEEE-EF96-4017-AAAB-5271C07ED413}");
inline constexpr IID IID_IvzBulgelens = platform::com::guid("{C83D778A-713B-4E0D-8F35-E7B2FADFC519}");
inline constexpr CLSID CLSID_BulgelensProp = platform::com::guid("{EC3A757E-30EA-4AF0-8954-516CA41C922C}");

class IvzBulgelens : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzBulgelens;
  // Output size code 0 to 15 (see CBulgelensFilter::outputSize).
  virtual HRESULT getOutputVideoResolution(int* code) = 0;
  // Also asks the graph to reconnect the output.
  virtual HRESULT setOutputVideoResolution(int code) = 0;
  // 0 rectangle, 1 oval; other values give black frames.
  virtual HRESULT getMask(int* mask) = 0;
  virtual HRESULT setMask(int mask) = 0;
  // Top-left corner of the region copied 1:1, input pixels from the left and the top.
  virtual HRESULT getPosition(int* x, int* y) = 0;
  virtual HRESULT setPosition(int x, int y) = 0;
  virtual HRESULT getMaskSize(int* width, int* height) = 0;
  // Ignored when either value is 0 or below; kept below the connected frame sizes.
  virtual HRESULT setMaskSize(int width, int height) = 0;
  virtual HRESULT getPointerInDisable(bool* disable) = 0;
  virtual HRESULT setPointerInDisable(bool disable) = 0;

 protected:
  ~IvzBulgelens() = default;
};
