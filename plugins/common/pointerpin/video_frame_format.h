// The frame geometry a video media type describes, read safely: the video
// filters accept a type only when this succeeds.
#pragma once

#include <cstddef>
#include <cstring>

#include "media_type.h"

struct VideoFrameFormat {
  int width = 0;
  int height = 0;  // bottom-up frames only: a negative height is refused
  int bitCount = 0;
  DWORD imageSize = 0;  // rows padded to 32 bits

  // Bytes from one row to the next: a row's pixels and its padding.
  std::size_t stride() const { return height > 0 ? imageSize / static_cast<DWORD>(height) : 0; }
};

// Frames larger than this across or down are refused.
inline constexpr int kMaxVideoFrameExtent = 16384;

// False unless the type carries FORMAT_VideoInfo with a whole video header
// and a width and height of 1 to kMaxVideoFrameExtent.
inline bool readVideoFrameFormat(const AM_MEDIA_TYPE& mt, VideoFrameFormat& out) {
  if (!(mt.formattype == FORMAT_VideoInfo) || mt.pbFormat == nullptr || mt.cbFormat < sizeof(VIDEOINFOHEADER))
    return false;
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, mt.pbFormat, sizeof vih);
  const BITMAPINFOHEADER& h = vih.bmiHeader;
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > kMaxVideoFrameExtent || h.biHeight > kMaxVideoFrameExtent)
    return false;
  out.width = h.biWidth;
  out.height = h.biHeight;
  out.bitCount = h.biBitCount;
  out.imageSize = DIBSIZE(h);
  return true;
}
