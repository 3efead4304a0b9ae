// A transform that copies each sample into an output buffer.
#pragma once

#include <atomic>

#include "transform_filter.h"

namespace platform::mediabase::testing {

inline constexpr CLSID CLSID_CopyTransform = platform::com::guid("{5515D138-7AD1-475E-94A2-8173DE364899}");

// Accepts video of `subtype` (FORMAT_VideoInfo, fixed-size samples) and
// offers the same type on its output; asks for `buffers` output buffers.
class CCopyTransform : public CTransformFilter {
 public:
  explicit CCopyTransform(HRESULT* phr, GUID subtype = MEDIASUBTYPE_RGB24, long buffers = 1);

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

  long transformed() const { return _transformed; }

 private:
  GUID _subtype;
  long _buffers;
  std::atomic<long> _transformed{0};
};

}  // namespace platform::mediabase::testing
