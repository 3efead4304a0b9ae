// Converts pictures to 24-bit bottom-up BGR rows (the RGB24 DIB layout),
// scaling when the sizes differ (libswscale). Remakes its context when the
// source layout changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ff_handles.h"

namespace platform::sysfilters {

class RgbConverter {
 public:
  // The DIB size of a `width` x `height` RGB24 picture (rows padded to 4 bytes).
  static std::size_t dibSize(int width, int height);
  static int dibStride(int width);

  // Converts `frame` into `dst` (dibSize(width, height) bytes). False when
  // the buffer is too small or the conversion cannot be made.
  bool toDib(const AVFrame& frame, std::uint8_t* dst, std::size_t size, int width, int height);

  // Converts an RGB24 DIB into `frame` (its format, width and height set,
  // buffers allocated).
  bool fromDib(const std::uint8_t* src, std::size_t size, int width, int height, AVFrame& frame);

 private:
  SwsPtr _context;  // remade by sws_getCachedContext
};

}  // namespace platform::sysfilters
