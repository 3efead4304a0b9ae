// Nearest-neighbour resampling of packed RGB frames (1, 2 or 3 bytes per
// pixel, rows a stride apart) and the frame sizes and colour formats the format
// transformer knows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unknown.h"

namespace reshaper {

inline constexpr int kAnySize = 16;   // input: any size; output: the input's
inline constexpr int kAnyColour = 4;  // input: any of the four formats

struct FrameSize {
  int width = 0;
  int height = 0;
};

// The size of a resolution code 0..15; false (0 x 0) for any other code.
bool sizeOfCode(int code, FrameSize* size);
// The code of a size; 16 when the size is in no table entry (852 x 480: 14).
int codeOfSize(int width, int height);
// The colour code 0..3 of a subtype; 4 for any other.
int colourOfSubtype(const GUID& subtype);
// The subtype of colour code 0..3; null for any other.
const GUID* subtypeOfColour(int code);
// Bits per pixel of colour code 0..3 (8, 16, 16, 24); 0 for any other.
int bitsOfColour(int code);

struct Frame {
  std::uint8_t* data = nullptr;
  std::size_t length = 0;  // valid bytes
  int width = 0;
  int height = 0;
  std::size_t stride = 0;  // bytes from one row to the next; 0: width * bytes per pixel
};

// Scales `in` into `out` (the same pixel size, 1..3 bytes): output pixel
// (col, row) is input pixel (floor(col * in.width / out.width),
// floor(row * in.height / out.height)), the steps accumulated in single
// precision. Rows lie a stride apart (a DIB's are padded to 4 bytes); the
// padding is neither read nor written. A stride shorter than a row scales
// nothing. Only whole rows inside both lengths are read and written; source
// indices are kept inside the input. Returns the bytes of the rows written,
// their padding included as far as the output's length holds it.
std::size_t scaleFrame(const Frame& in, const Frame& out, int bytesPerPixel);

}  // namespace reshaper
