// The volume indicator's control interface and class ids, for the filter
// wrapper and the property page.
//
// Every method returns S_OK and runs under the filter's lock; threads: any.
#pragma once

#include <cstdint>

#include "unknown.h"

inline constexpr CLSID CLSID_Loudmeter = platform::com::guid("{C45458D5-DB4C-45B4-8B3D-4B62C8308FE3}");
inline constexpr CLSID CLSID_LoudmeterProp = platform::com::guid("{A35F2DE7-0CAC-46B1-BC66-7DA6284E1CDA}");
inline constexpr IID IID_IvzLoudmeter = platform::com::guid("{ABD62C9A-EC4D-45D3-A759-B3F287777B19}");

class IvzLoudmeter : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzLoudmeter;

  // The connected format's fields; 0 until a media type was set.
  virtual HRESULT getChannels(std::int16_t* channels) = 0;
  virtual HRESULT getBitsPerSample(std::int16_t* bits) = 0;
  virtual HRESULT getSamplesPerSec(std::int32_t* rate) = 0;
  // Left and right peak over the last evaluation time, hundredths of a dB
  // below full scale; -10000 when silent or without data.
  virtual HRESULT getVolume(std::int16_t levels[2]) = 0;
  // Milliseconds; stored as given (default 20).
  virtual HRESULT getEvaluationTime(std::uint32_t* ms) = 0;
  virtual HRESULT setEvaluationTime(std::uint32_t ms) = 0;

 protected:
  ~IvzLoudmeter() = default;
};
