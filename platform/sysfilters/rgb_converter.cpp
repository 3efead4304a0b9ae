#include "rgb_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::sysfilters {
namespace {

// Copies `rows` rows of `bytes` bytes, each step of a stride in its own
// direction (negative: bottom-up).
void copyRows(const std::uint8_t* from, std::ptrdiff_t fromStride, std::uint8_t* to, std::ptrdiff_t toStride,
              std::size_t bytes, int rows) {
  for (int y = 0; y < rows; ++y, from += fromStride, to += toStride) std::memcpy(to, from, bytes);
}

// Converts `frame` into the DIB at `dst`, bottom-up, straight from the scaler.
bool scaleIntoDib(SwsContext* ctx, const AVFrame& frame, std::uint8_t* dst, int width, int height) {
  const int stride = RgbConverter::dibStride(width);
  std::uint8_t* planes[4] = {dst + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1)};
  int strides[4] = {-stride};
  return sws_scale(ctx, frame.data, frame.linesize, 0, frame.height, planes, strides) == height;
}

// Whether the scaler writes every pixel of a DIB row and nothing past its
// end (some of its vector code leaves the last pixels of a row unwritten
// where the row has no room for a whole vector, some writes past them):
// `frame` converted twice into a DIB of its own with guard bytes after it,
// all of it filled with one value and then another first. A byte written
// either time holds the same both times, one left alone does not; the top
// row, stored last, shows how far every row's writes reach.
bool writesWholeRows(SwsContext* ctx, const AVFrame& frame, int width, int height) {
  constexpr std::size_t kGuard = 256;
  const std::size_t size = RgbConverter::dibSize(width, height);
  std::vector<std::uint8_t> dibs[2];
  const std::uint8_t fills[2] = {0x00, 0xFF};
  for (int i = 0; i < 2; ++i) {
    dibs[i].assign(size + kGuard, fills[i]);
    if (!scaleIntoDib(ctx, frame, dibs[i].data(), width, height)) return false;
    if (std::any_of(dibs[i].begin() + static_cast<std::ptrdiff_t>(size), dibs[i].end(),
                    [&](std::uint8_t b) { return b != fills[i]; }))
      return false;
  }
  const auto stride = static_cast<std::size_t>(RgbConverter::dibStride(width));
  const auto bytes = static_cast<std::size_t>(width) * 3;
  for (std::size_t row = 0; row < size; row += stride)
    if (std::memcmp(&dibs[0][row], &dibs[1][row], bytes) != 0) return false;
  return true;
}

// Zeroes the bytes that pad each DIB row to 4 bytes (the scaler may leave
// anything there).
void zeroRowPadding(std::uint8_t* dib, int width, int height) {
  const int stride = RgbConverter::dibStride(width);
  const auto bytes = static_cast<std::size_t>(width) * 3;
  if (bytes == static_cast<std::size_t>(stride)) return;
  for (int y = 0; y < height; ++y) std::memset(dib + static_cast<std::size_t>(y) * stride + bytes, 0, stride - bytes);
}

}  // namespace

int RgbConverter::dibStride(int width) { return ((width * 3) + 3) & ~3; }

std::size_t RgbConverter::dibSize(int width, int height) {
  return static_cast<std::size_t>(dibStride(width)) * static_cast<std::size_t>(height);
}

bool RgbConverter::prepareContext(const Layout& layout) {
  prepareFfmpeg();
  SwsContext* ctx = sws_getCachedContext(_context.release(), layout.fromWidth, layout.fromHeight,
                                         static_cast<AVPixelFormat>(layout.fromFormat), layout.toWidth,
                                         layout.toHeight, static_cast<AVPixelFormat>(layout.toFormat), SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
  _context.reset(ctx);
  if (!ctx) _layout = Layout{};
  return ctx != nullptr;
}

bool RgbConverter::toDib(const AVFrame& frame, std::uint8_t* dst, std::size_t size, int width, int height) {
  _lastInPlace = false;
  if (width <= 0 || height <= 0 || size < dibSize(width, height) || frame.width <= 0 || frame.height <= 0) return false;
  const Layout layout{frame.width, frame.height, frame.format, width, height, AV_PIX_FMT_BGR24};
  const bool known = layout == _layout;
  if (!prepareContext(layout)) return false;
  if (!known) {
    _layout = layout;
    _writesInRows = writesWholeRows(_context.get(), frame, width, height);
  }
  if (_writesInRows) {
    if (!scaleIntoDib(_context.get(), frame, dst, width, height)) return false;
    zeroRowPadding(dst, width, height);
    _lastInPlace = true;
    return true;
  }
  if (!preparePicture(_picture, AV_PIX_FMT_BGR24, width, height)) return false;
  if (sws_scale(_context.get(), frame.data, frame.linesize, 0, frame.height, _picture->data, _picture->linesize) !=
      height)
    return false;
  // Bottom-up: the top row goes last.
  const int stride = dibStride(width);
  std::uint8_t* last = dst + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1);
  copyRows(_picture->data[0], _picture->linesize[0], last, -stride, static_cast<std::size_t>(width) * 3, height);
  zeroRowPadding(dst, width, height);
  return true;
}

bool RgbConverter::fromDib(const std::uint8_t* src, std::size_t size, int width, int height, AVFrame& frame,
                           std::size_t readable) {
  _lastInPlace = false;
  const std::size_t bytes = dibSize(width, height);
  if (width <= 0 || height <= 0 || size < bytes || frame.width <= 0 || frame.height <= 0) return false;
  if (!frame.data[0] && av_frame_get_buffer(&frame, 0) < 0) return false;
  if (av_frame_make_writable(&frame) < 0) return false;
  const Layout layout{width, height, AV_PIX_FMT_BGR24, frame.width, frame.height, frame.format};
  if (!prepareContext(layout)) return false;
  _layout = layout;
  const int stride = dibStride(width);
  const std::uint8_t* last = src + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1);
  const std::uint8_t* planes[4] = {last};
  int strides[4] = {-stride};
  // The scaler reads past a row's end: past the top row, stored last, only
  // where the buffer has room there; else it reads a padded copy.
  _lastInPlace = std::max(size, readable) >= bytes + kReadRoom;
  if (!_lastInPlace) {
    if (!preparePicture(_picture, AV_PIX_FMT_BGR24, width, height)) return false;
    copyRows(last, -stride, _picture->data[0], _picture->linesize[0], static_cast<std::size_t>(width) * 3, height);
    planes[0] = _picture->data[0];
    strides[0] = _picture->linesize[0];
  }
  return sws_scale(_context.get(), planes, strides, 0, height, frame.data, frame.linesize) == frame.height;
}

}  // namespace platform::sysfilters
