// The frame draw filter's control interface and class id, as the filter
// wrappers call it. Slots 0 to 2 are IUnknown's; declaration order is slot
// order. Every method answers S_OK.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_DrawFrame = platform::com::guid("{FB2F61C5-8AE8-41AF-9EE9-188CDA12DA51}");
inline constexpr IID IID_IvzDrawFrame = platform::com::guid("{196C9C38-9A29-4133-8E12-05217D1ED744}");

class IvzDrawFrame : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzDrawFrame;

  virtual HRESULT getFrameOn(bool* on) = 0;  // 3
  virtual HRESULT setFrameOn(bool on) = 0;
  virtual HRESULT getFrameType(int* type) = 0;  // 5
  virtual HRESULT setFrameType(int type) = 0;
  virtual HRESULT getPointerInDisable(bool* disable) = 0;  // 7
  virtual HRESULT setPointerInDisable(bool disable) = 0;
  virtual HRESULT getPosition(int* x, int* y) = 0;  // 9
  virtual HRESULT setPosition(int x, int y) = 0;
  virtual HRESULT getSize(unsigned* width, unsigned* height) = 0;  // 11
  virtual HRESULT setSize(unsigned width, unsigned height) = 0;
  virtual HRESULT getColor(BYTE* r, BYTE* g, BYTE* b) = 0;  // 13
  virtual HRESULT setColor(BYTE r, BYTE g, BYTE b) = 0;
  virtual HRESULT getThickness(unsigned* thickness) = 0;  // 15
  // Values above 5 become 5.
  virtual HRESULT setThickness(unsigned thickness) = 0;

 protected:
  ~IvzDrawFrame() = default;
};
