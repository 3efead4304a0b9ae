// The volume graph's two interfaces and class ids, for its property page.
//
// Every method returns S_OK; threads: any.
#pragma once

#include <cstdint>

#include "unknown.h"

inline constexpr CLSID CLSID_Loudplot = platform::com::guid("{A3FBB25C-C9B1-4198-8951-0110576E911D}");
inline constexpr CLSID CLSID_LoudplotProp = platform::com::guid("{1FB29B0A-DE28-4EDB-B401-FB95D26DB1AC}");
inline constexpr IID IID_IvzLoudplot = platform::com::guid("{C8E036B0-E742-43A4-94CD-E72A587F33CB}");
inline constexpr IID IID_IvzLoudplotDisplay = platform::com::guid("{A551BA9F-819C-4268-A6EB-AF6EA0AC9F31}");

class IvzLoudplot : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzLoudplot;

  // Input pins, the one free input included.
  virtual HRESULT getNumInputs(std::int32_t* count) = 0;
  // Left and right level of pair `index` in hundredths of a dB; an index
  // outside the pairs leaves `levels` untouched.
  virtual HRESULT getVolume(std::int32_t index, std::int16_t levels[2]) = 0;
  // Milliseconds; stored as given (default 20).
  virtual HRESULT getEvaluationTime(std::int32_t* ms) = 0;
  virtual HRESULT setEvaluationTime(std::int32_t ms) = 0;

 protected:
  ~IvzLoudplot() = default;
};

class IvzLoudplotDisplay : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzLoudplotDisplay;

  // The property page's display-time index (0..5 when valid; default 0).
  virtual HRESULT getDisplayTime(std::int32_t* index) = 0;
  virtual HRESULT setDisplayTime(std::int32_t index) = 0;

 protected:
  ~IvzLoudplotDisplay() = default;
};
