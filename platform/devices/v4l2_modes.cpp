/*
 * Maps a V4L2 mode to the DirectShow media type the capture pin offers and picks a mode to capture
 * in, without a device. carried gives subtype, bit depth and compression code for the three pixel
 * formats handled; mediaTypeOfMode builds a VIDEOINFOHEADER type from that, and chooseMode keeps
 * only modes for which mediaTypeOfMode yields a type.
 */
#include "v4l2_modes.h"

#include <linux/videodev2.h>

#include <cstdlib>
#include <limits>

namespace platform::devices {

namespace {

// With sides at most 16384, stride times height stays within 32 bits: 16384 * 3 = 49,152 bytes a
// row, times 16384 rows is 805,306,368.
constexpr std::uint32_t kMaxSide = 16384;
// Order of preference in chooseMode: any size of an earlier format wins over every size of a later
// one.
constexpr std::uint32_t kPreferred[] = {V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG};

struct Carried {
  GUID subtype;
  WORD bits;
  DWORD compression;
};

std::optional<Carried> carried(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case V4L2_PIX_FMT_BGR24: return Carried{MEDIASUBTYPE_RGB24, 24, BI_RGB};
    case V4L2_PIX_FMT_YUYV: return Carried{MEDIASUBTYPE_YUY2, 16, platform::media::makeFourCC('Y', 'U', 'Y', '2')};
    case V4L2_PIX_FMT_MJPEG: return Carried{MEDIASUBTYPE_MJPG, 24, platform::media::makeFourCC('M', 'J', 'P', 'G')};
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<CMediaType> mediaTypeOfMode(const V4l2Mode& mode, std::uint32_t bytesPerLine) {
  const auto c = carried(mode.pixelFormat);
  if (!c || mode.width == 0 || mode.height == 0 || mode.width > kMaxSide || mode.height > kMaxSide)
    return std::nullopt;
  const std::uint32_t packed = mode.width * c->bits / 8;
  // Uncompressed RGB rows are padded to 4 bytes, so width 641 in BGR24 is 1923 packed and 1924
  // stride; YUY2 and MJPG keep the packed width.
  const std::uint32_t stride = c->compression == BI_RGB ? (packed + 3) & ~3u : packed;
  // Rows padded otherwise are not what a picture of this width holds.
  const bool compressed = c->subtype == MEDIASUBTYPE_MJPG;
  // A bytesPerLine of 0 skips this check, as chooseMode's calls do through the default argument.
  if (!compressed && bytesPerLine != 0 && bytesPerLine != stride) return std::nullopt;
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&c->subtype);
  mt.SetFormatType(&FORMAT_VideoInfo);
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  if (info == nullptr) return std::nullopt;
  *info = VIDEOINFOHEADER{};
  info->AvgTimePerFrame = mode.frameTime;
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = static_cast<LONG>(mode.width);
  // V4L2 delivers the top row first: a negative height says so for RGB.
  info->bmiHeader.biHeight = c->compression == BI_RGB ? -static_cast<LONG>(mode.height) : static_cast<LONG>(mode.height);
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = c->bits;
  info->bmiHeader.biCompression = c->compression;
  // A compressed frame is at most as large as the picture in 24-bit RGB.
  const std::uint32_t frameBytes = stride * mode.height;
  info->bmiHeader.biSizeImage = frameBytes;
  mt.SetSampleSize(frameBytes);
  mt.SetTemporalCompression(FALSE);
  if (compressed) mt.SetVariableSize();
  return mt;
}

std::optional<V4l2Mode> chooseMode(const std::vector<V4l2Mode>& modes, const std::optional<V4l2Mode>& current) {
  if (current && mediaTypeOfMode(*current)) return current;
  for (std::uint32_t format : kPreferred) {
    std::optional<V4l2Mode> best;
    long bestDistance = std::numeric_limits<long>::max();
    for (const V4l2Mode& m : modes) {
      if (m.pixelFormat != format || !mediaTypeOfMode(m)) continue;
      // Distance to 640x480 is the width gap plus the height gap: 800x600 scores 280 and 320x240
      // scores 560, so 800x600 wins; on a tie the earlier mode stays because the test is strict.
      const long distance = std::labs(static_cast<long>(m.width) - 640) + std::labs(static_cast<long>(m.height) - 480);
      if (distance < bestDistance) best = m, bestDistance = distance;
    }
    if (best) return best;
  }
  return std::nullopt;
}

}  // namespace platform::devices
