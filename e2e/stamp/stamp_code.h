// The time stamp the system tests and benchmarks draw into a source picture
// and read back from the pixels of a receiver's window: a band across the
// top of the picture, 64 square cells wide, each cell black (0) or white
// (1). Cells 0-3 and 60-63 are fixed marks (1 0 1 1, 1 1 0 1); cells 4-59
// carry a 16-bit frame number, the 32 low bits of the capture time in
// microseconds (CLOCK_MONOTONIC, shared by every process of the machine)
// and a CRC-8 of those six bytes, most significant bit first.
//
// Cells are placed by fractions of the picture's width, so a stamp drawn at
// 640 x 480 still reads after the sender scaled the picture to 320 x 240.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace stamp {

constexpr int kCells = 64;

struct Stamp {
  std::uint16_t frame = 0;
  std::uint32_t micros = 0;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

// Pixel rows of 24- or 32-bit blue-green-red pixels; `stride` is negative
// for a bottom-up bitmap (then `top` points at its top row).
struct PixelRows {
  const std::uint8_t* top = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  int bytesPerPixel = 3;
};

// Height of the band for a picture of this width: one cell, at least 4 rows.
int bandHeight(int pictureWidth);

// Draws the band into the top rows of a 24-bit bottom-up bitmap.
void draw(std::uint8_t* bottomRow, std::size_t stride, int width, int height, const Stamp& stamp);

// Draws the whole test picture of frame `frame` into a 24-bit bottom-up
// bitmap: grey rising from left to right, a blue square stepping along the
// lower half one step a frame, and the band with the frame number and the
// time now.
void drawPicture(std::uint8_t* bottomRow, std::size_t stride, int width, int height, std::uint32_t frame);

// The same picture into a 24-bit top-down image, rows as raw video has them.
void drawPictureTopDown(std::uint8_t* topRow, std::size_t stride, int width, int height, std::uint32_t frame);

// Reads a band whose picture (width `pictureWidth`) starts at (x, y) of the
// image; nothing when it is not all there or the marks or the CRC fail.
std::optional<Stamp> read(const PixelRows& image, int x, int y, int pictureWidth);

// CLOCK_MONOTONIC in microseconds, cut to 32 bits like a stamp's time.
std::uint32_t nowMicros();

// Microseconds from the stamp's capture to `now` (wraps every 71 minutes).
inline std::uint32_t age(const Stamp& stamp, std::uint32_t now) { return now - stamp.micros; }

// Frames from `earlier` to `later` when `later` is newer (1 .. 32767); 0
// for the same or an older frame.
int framesAfter(std::uint16_t earlier, std::uint16_t later);

}  // namespace stamp
