// Choosing a V4L2 capture mode and the media type it delivers, apart from
// any device so that it can be tested without one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "media_type.h"

namespace platform::devices {

// 'YUY2' packed 4:2:2, as V4L2's YUYV.
inline constexpr GUID MEDIASUBTYPE_YUY2 =
    platform::media::fourCCGuid(platform::media::makeFourCC('Y', 'U', 'Y', '2'));

// One size of one pixel format a device offers.
struct V4l2Mode {
  std::uint32_t pixelFormat = 0;  // V4L2_PIX_FMT_*
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t frameTime = 0;  // 100 ns units; 0 when unknown
  friend bool operator==(const V4l2Mode&, const V4l2Mode&) = default;
};

// The media type frames of `mode` have, with `bytesPerLine` from the driver
// (0: unpadded); nothing for pixel formats we do not carry or padded rows.
// Compressed types have variable sizes; biSizeImage bounds a frame.
std::optional<CMediaType> mediaTypeOfMode(const V4l2Mode& mode, std::uint32_t bytesPerLine = 0);

// The mode to capture in: the device's current mode when we carry its
// format, else the first carried format (BGR24, YUYV, MJPEG, in that order
// of preference) at the size closest to 640x480.
std::optional<V4l2Mode> chooseMode(const std::vector<V4l2Mode>& modes, const std::optional<V4l2Mode>& current);

}  // namespace platform::devices
