// An in-place transform that inverts the bytes of each sample.
#pragma once

#include <atomic>

#include "trans_in_place_filter.h"

namespace platform::mediabase::testing {

inline constexpr CLSID CLSID_InvertInPlace = platform::com::guid("{D9817627-BB3B-4DB6-A015-F14EEE437805}");

// Inverts (xor 0xFF) the first `bytes` bytes of each sample (-1: all);
// accepts any video type. Every `skipEvery`-th sample (0: none) is skipped.
class CInvertInPlace : public CTransInPlaceFilter {
 public:
  explicit CInvertInPlace(HRESULT* phr, long bytes = -1, long skipEvery = 0);

  HRESULT CheckInputType(const CMediaType* in) override;
  using CTransInPlaceFilter::Transform;
  HRESULT Transform(IMediaSample* sample) override;

  long transformed() const { return _transformed; }
  // Samples that had to be copied because the allocators differ.
  bool copied() const { return UsingDifferentAllocators(); }

 private:
  long _bytes;
  long _skipEvery;
  std::atomic<long> _transformed{0};
};

}  // namespace platform::mediabase::testing
