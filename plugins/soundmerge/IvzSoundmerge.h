// The audio mixer's control interface and class id, for the filter wrapper.
//
// Every method returns S_OK; threads: any.
#pragma once

#include <cstdint>

#include "unknown.h"

inline constexpr CLSID CLSID_Soundmerge = platform::com::guid("{44CDE2E9-C6F4-46D0-88FE-5478EA099F96}");
inline constexpr IID IID_IvzSoundmerge = platform::com::guid("{0072DE48-420A-4970-8100-992D70DF2DE1}");

class IvzSoundmerge : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzSoundmerge;

  // Bytes of the ring that queues the second input (default 1,764,000).
  virtual HRESULT getBufferSize(std::uint32_t* bytes) = 0;
  // A new size empties the ring.
  virtual HRESULT setBufferSize(std::uint32_t bytes) = 0;
  // Whether a main buffer was mixed recently (within the hold time + 100 ms).
  virtual HRESULT isMixing(bool* mixing) = 0;

 protected:
  ~IvzSoundmerge() = default;
};
