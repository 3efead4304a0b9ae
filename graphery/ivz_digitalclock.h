// The digital clock source's control interface and class id, fixed by what
// the filter wrappers call. Slots 0 to 2 are IUnknown's; declaration order
// is slot order. Colours pass as a pointer to the caller's colour bytes.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_DigitalClock = platform::com::guid("{D1D9739E-1205-4771-BF1D-A5BA7E798D88}");
inline constexpr IID IID_IvzDigitalClock = platform::com::guid("{FEC6478F-F93E-432E-A4F9-B7C7D284B862}");

class IvzDigitalClock : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzDigitalClock;

  virtual HRESULT getOutputVideoResolution(int* code) = 0;  // 3
  virtual HRESULT setOutputVideoResolution(int code) = 0;
  virtual HRESULT getFrameRate(int* rate) = 0;  // 5
  virtual HRESULT setFrameRate(int rate) = 0;
  virtual HRESULT getFontSize(int* size) = 0;  // 7
  virtual HRESULT setFontSize(int size) = 0;
  virtual HRESULT getFontColor(unsigned char* color) = 0;  // 9
  virtual HRESULT setFontColor(const unsigned char* color) = 0;
  virtual HRESULT getBackgroundColor(unsigned char* color) = 0;  // 11
  virtual HRESULT setBackgroundColor(const unsigned char* color) = 0;
  // Fills a buffer of 512 bytes with a zero-terminated text.
  virtual HRESULT getHeaderString(char* buffer) = 0;  // 13
  // Never null ("" for empty).
  virtual HRESULT setHeaderString(const char* text) = 0;
  virtual HRESULT getFooterString(char* buffer) = 0;  // 15: 512 bytes
  virtual HRESULT setFooterString(const char* text) = 0;

 protected:
  ~IvzDigitalClock() = default;
};
