// The caption draw filter's control interface and class id, as the filter
// wrappers call it. Slots 0 to 2 are IUnknown's; declaration order is slot
// order. Every method answers S_OK.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_DrawCaption = platform::com::guid("{31302BF8-1C33-4446-9468-4A5C9C8AD17D}");
inline constexpr IID IID_IvzDrawCaption = platform::com::guid("{18C7B6AE-FD76-4A3C-8032-4AD09B4E1441}");

class IvzDrawCaption : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzDrawCaption;

  virtual HRESULT getCaptionOn(bool* on) = 0;  // 3
  virtual HRESULT setCaptionOn(bool on) = 0;
  // Copies the caption with its terminator into a buffer of 128 bytes.
  virtual HRESULT getCaption(char* buffer) = 0;  // 5
  // Null: nothing; longer texts are cut to 127 characters.
  virtual HRESULT setCaption(const char* text) = 0;
  virtual HRESULT getFontSize(unsigned* size) = 0;  // 7
  virtual HRESULT setFontSize(unsigned size) = 0;

 protected:
  ~IvzDrawCaption() = default;
};
