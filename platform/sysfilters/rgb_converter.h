// Converts pictures to 24-bit bottom-up BGR rows (the RGB24 DIB layout),
// scaling when the sizes differ (libswscale). Remakes its context when the
// source layout changes.
//
// libswscale reads and writes whole vectors at a row's end, past the last
// pixel, as far as the rows and planes FFmpeg itself allocates are padded;
// a DIB is not (rows padded to 4 bytes, no byte after the last row). So the
// scaler works on a picture of FFmpeg's own, and the DIB's rows are copied
// to or from it.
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

  // Converts `frame` (planes as FFmpeg allocates them: rows and planes
  // padded) into `dst` (dibSize(width, height) bytes). False when the
  // buffer is too small or the conversion cannot be made.
  bool toDib(const AVFrame& frame, std::uint8_t* dst, std::size_t size, int width, int height);

  // Converts an RGB24 DIB into `frame` (its format, width and height set,
  // buffers allocated).
  bool fromDib(const std::uint8_t* src, std::size_t size, int width, int height, AVFrame& frame);

 private:
  SwsPtr _context;    // remade by sws_getCachedContext
  FramePtr _picture;  // top-down BGR24, padded: what the scaler reads or writes
};

}  // namespace platform::sysfilters
