/*
 * Implements an in-place video transform that flips the bits of the first `bytes` bytes of each
 * sample, or all of them when `bytes` is negative, and returns S_FALSE instead for every
 * `skipEvery`-th sample.
 */
#include "invert_in_place.h"

#include <algorithm>

namespace platform::mediabase::testing {

CInvertInPlace::CInvertInPlace(HRESULT* phr, long bytes, long skipEvery)
    : CTransInPlaceFilter("invert in place", nullptr, CLSID_InvertInPlace, phr, true),
      _bytes(bytes),
      _skipEvery(skipEvery) {}

HRESULT CInvertInPlace::CheckInputType(const CMediaType* in) {
  return *in->Type() == MEDIATYPE_Video ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CInvertInPlace::Transform(IMediaSample* sample) {
  // Counts every sample, the skipped ones too: with skipEvery 2, samples 2, 4, 6 answer S_FALSE
  // untouched.
  const long n = ++_transformed;
  if (_skipEvery > 0 && n % _skipEvery == 0) return S_FALSE;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG length = sample->GetActualDataLength();
  const LONG count = _bytes < 0 ? length : std::min<LONG>(length, _bytes);
  // XOR with 0xFF flips every bit, so a second pass gives back the original bytes.
  for (LONG i = 0; i < count; ++i) data[i] ^= 0xFF;
  return S_OK;
}

}  // namespace platform::mediabase::testing
