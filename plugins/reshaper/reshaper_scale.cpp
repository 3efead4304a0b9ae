/*
 * Resamples packed RGB frames by nearest neighbour, and maps the format transformer's size and
 * colour codes to dimensions, subtypes and bit depths and back. scaleFrame checks its arguments
 * and copies straight through when the sizes match. Otherwise it works out both strides and how
 * many whole rows each buffer holds, and computes each output column's source byte offset once. It
 * then hands the row walk to a scaleRows instance built for 1, 2 or 3 bytes per pixel. The code
 * lookups are linear scans over two constant tables indexed by code, with kAnySize and kAnyColour
 * as the not-found answers.
 */
#include "reshaper_scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media_types.h"

namespace reshaper {

namespace {

// Codes 14 and 15 are both the wide standard-definition size.
constexpr FrameSize kSizes[kAnySize] = {
    {128, 96},   {176, 144},  {352, 288},   {160, 120},   {320, 240},  {360, 240},   {640, 480}, {720, 480},
    {800, 600},  {1024, 768}, {1280, 1024}, {1600, 1200}, {1280, 720}, {1920, 1080}, {852, 480}, {852, 480}};

// A table entry holds a pointer to the subtype GUID, and the bit depth that the subtype implies.
struct Colour {
  const GUID* subtype;
  int bits;
};
const Colour kColours[kAnyColour] = {
    {&MEDIASUBTYPE_RGB8, 8}, {&MEDIASUBTYPE_RGB555, 16}, {&MEDIASUBTYPE_RGB565, 16}, {&MEDIASUBTYPE_RGB24, 24}};

// Source offsets of the output columns: the column step accumulated in
// single precision, whole pixels taken out as they add up.
std::vector<std::uint32_t> columnOffsets(int inWidth, int outWidth, int bytesPerPixel) {
  std::vector<std::uint32_t> offsets(static_cast<std::size_t>(outWidth));
  const float step = static_cast<float>(inWidth) / static_cast<float>(outWidth);
  float accumulator = 0;
  int source = 0;
  for (auto& offset : offsets) {
    // The min keeps the source column inside the input, even if the float sum runs past the last
    // pixel.
    offset = static_cast<std::uint32_t>(std::min(source, inWidth - 1) * bytesPerPixel);
    accumulator += step;
    // Only whole pixels move the source column, and the fraction carries over. For 7 to 3 the step
    // is 2.333: the sources are 0, then 2 (fraction 0.333), then 4 (fraction 0.667), which equals
    // floor(col * 7 / 3).
    const int whole = static_cast<int>(accumulator);
    source += whole;
    accumulator -= static_cast<float>(whole);
  }
  return offsets;
}

std::size_t strideOf(const Frame& f, int bytesPerPixel) {
  // A stride of 0 means packed rows. For example, width 401 at 3 bytes gives 1203, not a DIB's
  // padded 1204.
  return f.stride != 0 ? f.stride : static_cast<std::size_t>(f.width) * static_cast<std::size_t>(bytesPerPixel);
}

// Rows of the frame inside its length: the last needs only its pixels, not its padding.
int wholeRows(const Frame& f, std::size_t stride, int bytesPerPixel) {
  const std::size_t row = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(bytesPerPixel);
  if (f.length < row) return 0;
  // The last row needs only width * bpp bytes. Example: width 64, 3 bytes, stride 192, length 4609
  // gives (4609 - 192) / 192 + 1 = 24 rows, capped at the height. A length shorter than one row
  // gives 0.
  return static_cast<int>(std::min<std::size_t>((f.length - row) / stride + 1, static_cast<std::size_t>(f.height)));
}

template <int Bpp>
void scaleRows(const Frame& in, const Frame& out, int rows, int inRows, const std::vector<std::uint32_t>& offsets) {
  const std::size_t inStride = strideOf(in, Bpp);
  const std::size_t outStride = strideOf(out, Bpp);
  // Rows use their own step. Unlike the columns, the source row is the whole accumulator
  // truncated, so no fraction is split off.
  const float step = static_cast<float>(in.height) / static_cast<float>(out.height);
  float accumulator = 0;
  int sourceRow = 0;
  const std::uint32_t* offset = offsets.data();
  for (int row = 0; row < rows; ++row) {
    // Output rows whose source lies past the input's whole rows repeat the last whole row, so a
    // short input is never overread.
    const std::uint8_t* src = in.data + static_cast<std::size_t>(std::min(sourceRow, inRows - 1)) * inStride;
    std::uint8_t* dst = out.data + static_cast<std::size_t>(row) * outStride;
    // Only width * Bpp bytes of each output row are written, so the row padding keeps its old
    // contents.
    for (int col = 0; col < out.width; ++col, dst += Bpp) std::memcpy(dst, src + offset[col], Bpp);
    accumulator += step;
    sourceRow = static_cast<int>(accumulator);
  }
}

}  // namespace

bool sizeOfCode(int code, FrameSize* size) {
  // A failed lookup also zeroes *size, so the caller always gets a defined value; size must not be
  // null.
  if (code < 0 || code >= kAnySize) {
    *size = {};
    return false;
  }
  *size = kSizes[code];
  return true;
}

int codeOfSize(int width, int height) {
  for (int code = 0; code < kAnySize; ++code)
    if (kSizes[code].width == width && kSizes[code].height == height) return code;
  return kAnySize;
}

int colourOfSubtype(const GUID& subtype) {
  for (int code = 0; code < kAnyColour; ++code)
    if (*kColours[code].subtype == subtype) return code;
  return kAnyColour;
}

const GUID* subtypeOfColour(int code) { return code >= 0 && code < kAnyColour ? kColours[code].subtype : nullptr; }

int bitsOfColour(int code) { return code >= 0 && code < kAnyColour ? kColours[code].bits : 0; }

std::size_t scaleFrame(const Frame& in, const Frame& out, int bytesPerPixel) {
  // A bytesPerPixel outside 1..3 (4 for 32-bit pixels, say) is refused, like null data or
  // non-positive sizes; 0 means nothing was written.
  if (in.data == nullptr || out.data == nullptr || in.width <= 0 || in.height <= 0 || out.width <= 0 ||
      out.height <= 0 || bytesPerPixel < 1 || bytesPerPixel > 3)
    return 0;
  // For equal sizes this is a plain copy of the shorter length; strides and pixel size are
  // ignored. memmove also allows the two buffers to overlap.
  if (in.width == out.width && in.height == out.height) {
    const std::size_t n = std::min(in.length, out.length);
    std::memmove(out.data, in.data, n);
    return n;
  }
  const std::size_t inStride = strideOf(in, bytesPerPixel);
  const std::size_t outStride = strideOf(out, bytesPerPixel);
  const std::size_t outRow = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(bytesPerPixel);
  // A stride shorter than its row would make rows overlap, so nothing is scaled.
  if (inStride < static_cast<std::size_t>(in.width) * static_cast<std::size_t>(bytesPerPixel) || outStride < outRow)
    return 0;
  const int inRows = wholeRows(in, inStride, bytesPerPixel);
  const int rows = wholeRows(out, outStride, bytesPerPixel);
  if (inRows == 0 || rows == 0) return 0;
  const auto offsets = columnOffsets(in.width, out.width, bytesPerPixel);
  switch (bytesPerPixel) {
    case 1: scaleRows<1>(in, out, rows, inRows, offsets); break;
    case 2: scaleRows<2>(in, out, rows, inRows, offsets); break;
    default: scaleRows<3>(in, out, rows, inRows, offsets); break;
  }
  // The count is whole output strides, capped by the output length, so the last row's padding
  // counts only as far as the buffer holds it.
  return std::min(static_cast<std::size_t>(rows) * outStride, out.length);
}

}  // namespace reshaper
