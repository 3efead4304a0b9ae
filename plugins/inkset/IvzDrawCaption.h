// The caption draw filter's control interface and class ids, for the filter
// wrapper and the property page.
//
// Every method returns S_OK and runs under the filter's lock; threads: any.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_DrawCaption = platform::com::guid("{31302BF8-1C33-4446-9468-4A5C9C8AD17D}");
inline constexpr CLSID CLSID_DrawCaptionProp = platform::com::guid("{25CF065F-06E1-44F8-97D1-94BCEDE13335}");
inline constexpr IID IID_IvzDrawCaption = platform::com::guid("{18C7B6AE-FD76-4A3C-8032-4AD09B4E1441}");

class IvzDrawCaption : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzDrawCaption;

  // While off, frames pass untouched (on by default).
  virtual HRESULT getCaptionOn(bool* on) = 0;
  virtual HRESULT setCaptionOn(bool on) = 0;
  // `buffer` holds at least kCaptionSize bytes; the caption with its terminator.
  virtual HRESULT getCaption(char* buffer) = 0;
  // UTF-8; null is ignored; cut to 127 bytes.
  virtual HRESULT setCaption(const char* text) = 0;
  // The text's cell height in pixels (16 by default, at most 1024).
  virtual HRESULT getFontSize(unsigned* size) = 0;
  virtual HRESULT setFontSize(unsigned size) = 0;

  static constexpr int kCaptionSize = 128;

 protected:
  ~IvzDrawCaption() = default;
};
