#include "rgb_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace platform::sysfilters {
namespace {

// Copies `rows` rows of `bytes` bytes, each step of a stride in its own
// direction (negative: bottom-up).
void copyRows(const std::uint8_t* from, std::ptrdiff_t fromStride, std::uint8_t* to, std::ptrdiff_t toStride,
              std::size_t bytes, int rows) {
  for (int y = 0; y < rows; ++y, from += fromStride, to += toStride) std::memcpy(to, from, bytes);
}

}  // namespace

int RgbConverter::dibStride(int width) { return ((width * 3) + 3) & ~3; }

std::size_t RgbConverter::dibSize(int width, int height) {
  return static_cast<std::size_t>(dibStride(width)) * static_cast<std::size_t>(height);
}

bool RgbConverter::toDib(const AVFrame& frame, std::uint8_t* dst, std::size_t size, int width, int height) {
  if (width <= 0 || height <= 0 || size < dibSize(width, height) || frame.width <= 0 || frame.height <= 0) return false;
  prepareFfmpeg();
  SwsContext* ctx =
      sws_getCachedContext(_context.release(), frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                           width, height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  _context.reset(ctx);
  if (!ctx || !preparePicture(_picture, AV_PIX_FMT_BGR24, width, height)) return false;
  if (sws_scale(ctx, frame.data, frame.linesize, 0, frame.height, _picture->data, _picture->linesize) != height)
    return false;
  // Bottom-up: the top row goes last; the bytes that pad a row are zero.
  const int stride = dibStride(width);
  const auto bytes = static_cast<std::size_t>(width) * 3;
  std::uint8_t* last = dst + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1);
  copyRows(_picture->data[0], _picture->linesize[0], last, -stride, bytes, height);
  if (bytes < static_cast<std::size_t>(stride))
    for (int y = 0; y < height; ++y) std::memset(dst + static_cast<std::size_t>(y) * stride + bytes, 0, stride - bytes);
  return true;
}

bool RgbConverter::fromDib(const std::uint8_t* src, std::size_t size, int width, int height, AVFrame& frame) {
  if (width <= 0 || height <= 0 || size < dibSize(width, height) || frame.width <= 0 || frame.height <= 0) return false;
  prepareFfmpeg();
  if (!frame.data[0] && av_frame_get_buffer(&frame, 0) < 0) return false;
  if (av_frame_make_writable(&frame) < 0) return false;
  SwsContext* ctx =
      sws_getCachedContext(_context.release(), width, height, AV_PIX_FMT_BGR24, frame.width, frame.height,
                           static_cast<AVPixelFormat>(frame.format), SWS_BILINEAR, nullptr, nullptr, nullptr);
  _context.reset(ctx);
  if (!ctx || !preparePicture(_picture, AV_PIX_FMT_BGR24, width, height)) return false;
  const int stride = dibStride(width);
  const std::uint8_t* last = src + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1);
  copyRows(last, -stride, _picture->data[0], _picture->linesize[0], static_cast<std::size_t>(width) * 3, height);
  return sws_scale(ctx, _picture->data, _picture->linesize, 0, height, frame.data, frame.linesize) == frame.height;
}

}  // namespace platform::sysfilters
