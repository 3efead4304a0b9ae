// The still picture source's control interface and class id, fixed by what
// the filter wrappers call. Slots 0 to 2 are IUnknown's; declaration order
// is slot order.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_StillPicture = platform::com::guid("{90E61B81-359C-490E-9B4B-4B64E8E4F949}");
inline constexpr IID IID_IvzStillPicture = platform::com::guid("{9CA34E1E-6AB2-4AF0-B095-10BE64F6B35A}");

class IvzStillPicture : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzStillPicture;

  virtual HRESULT getOutputVideoResolution(int* code) = 0;  // 3
  virtual HRESULT setOutputVideoResolution(int code) = 0;
  virtual HRESULT getOutputMode(int* mode) = 0;  // 5
  virtual HRESULT setOutputMode(int mode) = 0;
  // Fills a buffer of 2048 bytes with a zero-terminated file name.
  virtual HRESULT getFilename(char* buffer) = 0;  // 7
  // Null for an empty name.
  virtual HRESULT setFilename(const char* fileName) = 0;
  virtual HRESULT getFrameRate(int* rate) = 0;  // 9
  virtual HRESULT setFrameRate(int rate) = 0;
  virtual HRESULT getNoiseOn(bool* on) = 0;  // 11
  virtual HRESULT setNoiseOn(bool on) = 0;

 protected:
  ~IvzStillPicture() = default;
};
