// The pointer mixer's control interface and class id, fixed by what the
// filter wrappers call. Slots 0 to 2 are IUnknown's; declaration order is
// slot order. Slots 7 to 11 exist but no wrapper calls them.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_PointerMixer = platform::com::guid("{0DA8A340-73DE-471D-80E6-091DD4288C10}");
inline constexpr IID IID_IvzPointerMixer = platform::com::guid("{F8DD203D-089A-4AB9-BEBB-ABEDAB87F2BC}");

class IvzPointerMixer : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzPointerMixer;

  virtual HRESULT getWindowPosition(float* x, float* y) = 0;  // 3
  virtual HRESULT setWindowPosition(float x, float y) = 0;
  virtual HRESULT getWindowSize(float* width, float* height) = 0;  // 5
  virtual HRESULT setWindowSize(float width, float height) = 0;
  virtual HRESULT reserved7() = 0;  // 7 to 11: the mixer's own
  virtual HRESULT reserved8() = 0;
  virtual HRESULT reserved9() = 0;
  virtual HRESULT reserved10() = 0;
  virtual HRESULT reserved11() = 0;
  virtual HRESULT getNumPointerShape(unsigned* count) = 0;  // 12
  // A bitmap file name (null for empty); S_OK when the shape was added.
  virtual HRESULT addPointerShape(const char* fileName) = 0;
  virtual HRESULT removePointerShape(unsigned index) = 0;
  // Fills a buffer of 512 bytes.
  virtual HRESULT getPointerShapeName(unsigned index, char* buffer) = 0;  // 15
  virtual HRESULT setPointerShapeName(unsigned index, const char* name) = 0;
  virtual HRESULT getPointerShapeOrigin(unsigned index, int* x, int* y) = 0;  // 17
  virtual HRESULT setPointerShapeOrigin(unsigned index, int x, int y) = 0;

 protected:
  ~IvzPointerMixer() = default;
};
