/*
 * Encodes a Stamp into the band and reads it back. cellsOf lays out 64 cells: the head marks, 48
 * payload bits, a CRC-8 and the tail marks. drawBand paints each cell as a run of black or white
 * three-byte pixels over the band's rows, reaching the rows through a row accessor. drawWhole
 * paints the test picture and then the band with the time now; the public draw functions differ
 * only in row order. read samples one row of a band and rejects it when the marks or the CRC do
 * not match.
 */
#include "stamp_code.h"

#include <time.h>

#include <algorithm>
#include <array>

namespace stamp {

// At width 640 the band is 640 / 64 = 10 rows; below width 256 it stays at 4.
int bandHeight(int pictureWidth) { return std::max(4, pictureWidth / kCells); }

namespace {

constexpr std::array<int, 4> kHead{1, 0, 1, 1};
constexpr std::array<int, 4> kTail{1, 1, 0, 1};
constexpr int kPayloadBits = 56;  // frame 16, time 32, CRC 8

// Polynomial 0x07, starting at 0, most significant bit first, with no final xor.
std::uint8_t crc8(const std::uint8_t* bytes, std::size_t n) {
  std::uint8_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= bytes[i];
    for (int b = 0; b < 8; ++b) crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

// Big-endian: the frame's high byte first, then the time from its top byte down.
std::array<std::uint8_t, 6> payloadBytes(const Stamp& s) {
  return {static_cast<std::uint8_t>(s.frame >> 8), static_cast<std::uint8_t>(s.frame),
          static_cast<std::uint8_t>(s.micros >> 24), static_cast<std::uint8_t>(s.micros >> 16),
          static_cast<std::uint8_t>(s.micros >> 8), static_cast<std::uint8_t>(s.micros)};
}

// Payload bit i goes to cell 4 + i. Bit 0 is the top bit of the frame and bit 55 is the CRC's
// lowest bit, in cell 59, so the seven bytes fill exactly the cells between the marks.
std::array<int, kCells> cellsOf(const Stamp& s) {
  std::array<int, kCells> cells{};
  std::copy(kHead.begin(), kHead.end(), cells.begin());
  std::copy(kTail.begin(), kTail.end(), cells.end() - 4);
  const auto bytes = payloadBytes(s);
  std::array<std::uint8_t, 7> all{};
  std::copy(bytes.begin(), bytes.end(), all.begin());
  all[6] = crc8(bytes.data(), bytes.size());
  for (int i = 0; i < kPayloadBits; ++i) cells[4 + i] = (all[i / 8] >> (7 - i % 8)) & 1;
  return cells;
}

// Left edge of cell i (and right edge of cell i - 1) in a picture of `width`.
int cellEdge(int i, int width) { return i * width / kCells; }


// The band and the picture by rows counted from the top: `rowAt(y)` is row y.
template <class RowAt>
void drawBand(RowAt rowAt, int width, int height, const Stamp& stamp) {
  // Draws nothing when some cells would be zero pixels wide or the picture is shorter than the
  // band.
  if (width < kCells || height < bandHeight(width)) return;
  const auto cells = cellsOf(stamp);
  for (int y = 0; y < bandHeight(width); ++y) {
    std::uint8_t* row = rowAt(y);
    // Edges use integer division, so the cells cover the width exactly: at width 100, cell 0 is x
    // 0 and cell 1 is x 1-2.
    for (int i = 0; i < kCells; ++i)
      std::fill(row + 3 * cellEdge(i, width), row + 3 * cellEdge(i + 1, width), cells[i] ? 255 : 0);
  }
}

template <class RowAt>
void drawWhole(RowAt rowAt, int width, int height, std::uint32_t frame) {
  // At 640 x 480, step is 20 and box is 120. Frame 25 puts the square at x 20, since it returns to
  // the left every 24 frames.
  const int step = width / 32;
  const int box = height / 4;
  const int left = static_cast<int>(frame % 24) * step;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = rowAt(y);
    const bool inBoxRows = y >= height / 2 && y < height / 2 + box;
    for (int x = 0; x < width; ++x) {
      // At widths of 128 and more, grey rises from 64 at the left to 191 at the right edge.
      const auto grey = static_cast<std::uint8_t>(64 + 128 * x / width);
      const bool blue = inBoxRows && x >= left && x < left + box;
      // Bytes are blue, green, red.
      row[3 * x] = blue ? 200 : grey;
      row[3 * x + 1] = blue ? 80 : grey;
      row[3 * x + 2] = blue ? 40 : grey;
    }
  }
  // Only the frame's low 16 bits are kept, and the time is read after the picture is painted.
  drawBand(rowAt, width, height, {static_cast<std::uint16_t>(frame), nowMicros()});
}

// Row y = 0 is the last row in memory, the top of a bottom-up bitmap.
auto bottomUp(std::uint8_t* bottomRow, std::size_t stride, int height) {
  return [=](int y) { return bottomRow + static_cast<std::size_t>(height - 1 - y) * stride; };
}

}  // namespace

void draw(std::uint8_t* bottomRow, std::size_t stride, int width, int height, const Stamp& stamp) {
  drawBand(bottomUp(bottomRow, stride, height), width, height, stamp);
}

void drawPicture(std::uint8_t* bottomRow, std::size_t stride, int width, int height, std::uint32_t frame) {
  drawWhole(bottomUp(bottomRow, stride, height), width, height, frame);
}

void drawPictureTopDown(std::uint8_t* topRow, std::size_t stride, int width, int height, std::uint32_t frame) {
  drawWhole([=](int y) { return topRow + static_cast<std::size_t>(y) * stride; }, width, height, frame);
}

std::optional<Stamp> read(const PixelRows& image, int x, int y, int pictureWidth) {
  const int band = bandHeight(pictureWidth);
  if (pictureWidth < kCells || x < 0 || y < 0 || x + pictureWidth > image.width || y + band > image.height)
    return std::nullopt;
  // Samples the band's middle row, away from its edges, where scaling blurs.
  const std::uint8_t* row = image.top + static_cast<std::ptrdiff_t>(y + band / 2) * image.stride;
  std::array<int, kCells> cells{};
  for (int i = 0; i < kCells; ++i) {
    // At pictureWidth 320, cell 0 spans x 0-4, so its centre is x 2.
    const int centre = x + (cellEdge(i, pictureWidth) + cellEdge(i + 1, pictureWidth)) / 2;
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(centre) * image.bytesPerPixel;
    cells[i] = (p[0] + p[1] + p[2]) / 3 >= 128;  // blue, green, red
  }
  if (!std::equal(kHead.begin(), kHead.end(), cells.begin()) || !std::equal(kTail.begin(), kTail.end(), cells.end() - 4))
    return std::nullopt;
  std::array<std::uint8_t, 7> all{};
  // Reassembles most significant bit first, the inverse of cellsOf.
  for (int i = 0; i < kPayloadBits; ++i) all[i / 8] = static_cast<std::uint8_t>(all[i / 8] << 1 | cells[4 + i]);
  if (crc8(all.data(), 6) != all[6]) return std::nullopt;
  return Stamp{static_cast<std::uint16_t>(all[0] << 8 | all[1]),
               static_cast<std::uint32_t>(all[2]) << 24 | static_cast<std::uint32_t>(all[3]) << 16 |
                   static_cast<std::uint32_t>(all[4]) << 8 | all[5]};
}

std::uint32_t nowMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // The time wraps every 2^32 microseconds, about 71 minutes.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(t.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000u);
}

int framesAfter(std::uint16_t earlier, std::uint16_t later) {
  // The difference is taken modulo 65536: from 65535 to 2 is 3 frames; from 5 back to 3 is 65534,
  // which gives 0.
  const int d = static_cast<std::uint16_t>(later - earlier);
  return d < 32768 ? d : 0;
}

}  // namespace stamp
