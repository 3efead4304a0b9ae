// Colour space converter on libswscale: uncompressed video of other
// layouts (RGB32, RGB565, RGB555, YUY2, UYVY, I420, YV12, NV12) in, RGB24
// out at the same size, so that such a stream still reaches an RGB24 input
// through intelligent connect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ff_handles.h"
#include "media_formats.h"
#include "rgb_converter.h"
#include "transform_filter.h"

namespace platform::sysfilters {

// The uncompressed subtypes the converter takes.
struct RawLayout {
  GUID subtype;
  int pixelFormat;  // FFmpeg's AVPixelFormat
  int bitCount;
  bool bottomUp;    // RGB rows are stored bottom-up
  bool swapChroma;  // YV12: V plane before U
};
std::span<const RawLayout> rawLayouts();

// Converts pictures of a raw layout (planes one after another, as the
// layout stores them) into RGB24 DIBs of the same size.
class RawConverter {
 public:
  // `height` negative: RGB rows stored top-down. `readable`: the bytes that
  // can be read at `src` (at least `size`); with RgbConverter::kReadRoom
  // past the picture it is read in place. False when `size` is short of the
  // picture or the conversion cannot be made.
  bool toDib(const RawLayout& layout, const std::uint8_t* src, std::size_t size, int width, int height,
             std::uint8_t* dst, std::size_t dstSize, std::size_t readable = 0);
  // Whether the last conversion read the sample, and wrote the DIB, in
  // place (tests, benchmarks).
  bool lastReadInPlace() const { return _readInPlace; }
  bool lastWroteInPlace() const { return _converter.lastInPlace(); }

 private:
  RgbConverter _converter;
  FramePtr _view;   // the planes of the sample converted, without buffers of its own
  FramePtr _frame;  // a padded copy of the picture where the sample has no room after it
  bool _readInPlace = false;
};

class CColourConverter : public CTransformFilter {
 public:
  explicit CColourConverter(HRESULT* phr);

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

 private:
  // The layout and size of an input type; null when refused.
  static const RawLayout* ReadInput(const AM_MEDIA_TYPE& mt, int& width, int& height);

  RawConverter _converter;  // streaming thread
};

}  // namespace platform::sysfilters
