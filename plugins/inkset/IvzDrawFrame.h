// The frame draw filter's control interface and class ids, for the filter
// wrapper and the property page.
//
// Every method returns S_OK and runs under the filter's lock; threads: any.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_DrawFrame = platform::com::guid("{FB2F61C5-8AE8-41AF-9EE9-188CDA12DA51}");
inline constexpr CLSID CLSID_DrawFrameProp = platform::com::guid("{2F5EE91D-696F-4CDF-AA70-6186CD5A31B2}");
inline constexpr IID IID_IvzDrawFrame = platform::com::guid("{196C9C38-9A29-4133-8E12-05217D1ED744}");

class IvzDrawFrame : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzDrawFrame;

  // While off, frames pass untouched (on by default).
  virtual HRESULT getFrameOn(bool* on) = 0;
  virtual HRESULT setFrameOn(bool on) = 0;
  // MaskTypeEnum: 1 an oval, any other value a rectangle.
  virtual HRESULT getFrameType(int* type) = 0;
  virtual HRESULT setFrameType(int type) = 0;
  // True: the configured position even while a pointer stream is connected.
  virtual HRESULT getPointerInDisable(bool* disable) = 0;
  virtual HRESULT setPointerInDisable(bool disable) = 0;
  // The box's top-left corner, from the frame's top-left corner.
  virtual HRESULT getPosition(int* x, int* y) = 0;
  virtual HRESULT setPosition(int x, int y) = 0;
  virtual HRESULT getSize(unsigned* width, unsigned* height) = 0;
  virtual HRESULT setSize(unsigned width, unsigned height) = 0;
  virtual HRESULT getColor(BYTE* red, BYTE* green, BYTE* blue) = 0;
  virtual HRESULT setColor(BYTE red, BYTE green, BYTE blue) = 0;
  // Outline width in pixels; the setter keeps it at most 5.
  virtual HRESULT getThickness(unsigned* thickness) = 0;
  virtual HRESULT setThickness(unsigned thickness) = 0;

 protected:
  ~IvzDrawFrame() = default;
};
