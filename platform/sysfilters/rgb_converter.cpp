#include "rgb_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace platform::sysfilters {

int RgbConverter::dibStride(int width) { return ((width * 3) + 3) & ~3; }

std::size_t RgbConverter::dibSize(int width, int height) {
  return static_cast<std::size_t>(dibStride(width)) * static_cast<std::size_t>(height);
}

bool RgbConverter::toDib(const AVFrame& frame, std::uint8_t* dst, std::size_t size, int width, int height) {
  if (width <= 0 || height <= 0 || size < dibSize(width, height) || frame.width <= 0 || frame.height <= 0) return false;
  SwsContext* ctx =
      sws_getCachedContext(_context.release(), frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                           width, height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  _context.reset(ctx);
  if (!ctx) return false;
  // Bottom-up: start at the last row and step backwards.
  const int stride = dibStride(width);
  std::uint8_t* planes[4] = {dst + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1)};
  int strides[4] = {-stride};
  return sws_scale(ctx, frame.data, frame.linesize, 0, frame.height, planes, strides) == height;
}

bool RgbConverter::fromDib(const std::uint8_t* src, std::size_t size, int width, int height, AVFrame& frame) {
  if (width <= 0 || height <= 0 || size < dibSize(width, height) || frame.width <= 0 || frame.height <= 0) return false;
  if (!frame.data[0] && av_frame_get_buffer(&frame, 0) < 0) return false;
  if (av_frame_make_writable(&frame) < 0) return false;
  SwsContext* ctx =
      sws_getCachedContext(_context.release(), width, height, AV_PIX_FMT_BGR24, frame.width, frame.height,
                           static_cast<AVPixelFormat>(frame.format), SWS_BILINEAR, nullptr, nullptr, nullptr);
  _context.reset(ctx);
  if (!ctx) return false;
  const int stride = dibStride(width);
  const std::uint8_t* planes[4] = {src + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1)};
  int strides[4] = {-stride};
  return sws_scale(ctx, planes, strides, 0, height, frame.data, frame.linesize) == frame.height;
}

}  // namespace platform::sysfilters
