/*
 * Tests the BMP encoder and decoder in four ways: round trips through memory and files, hand-built
 * files of each supported depth, malformed files, and truncated or randomly damaged files. `build`
 * lays out a file from a `BmpSpec`, writing the 14-byte file header and the info-header fields at
 * fixed offsets, then any masks, the palette and the pixel bytes. `rowsOf` turns a bitmap into one
 * hex string so that whole images compare as a single value. `depthCases` supplies valid files,
 * which the depth, truncation and damage tests share. `hostileCases` pairs each broken file with a
 * fragment that its error message must contain.
 */
#include "bmp_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using platform::text::Bitmap;
using platform::text::Colour;
using platform::text::decodeBmp;
using platform::text::encodeBmp;

// Cases name only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// The fields of a hand-built BMP file; pixel rows are given as stored.
struct BmpSpec {
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;
  std::uint16_t planes = 1;
  // Written as given at offset 46, independently of how many palette entries are supplied.
  std::uint32_t coloursUsed = 0;
  std::vector<std::uint32_t> masks;    // written after a 40-byte header, inside longer ones
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB entries
  std::optional<std::uint32_t> offset;  // default: right after the palette
  std::vector<std::uint8_t> pixels;
};

// Stores the low `bytes` bytes of v little-endian from `at`; the vector must already reach that
// far, e.g. put(f, 2, 0x12345678, 4) writes 78 56 34 12.
void put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// With the defaults, afterHeader = 14 + 40 = 54 and pixels start at 54; with headerSize 108 it is
// 14 + 108 = 122, and any masks land inside the header; with headerSize 12 the max still reserves
// 40 bytes, so the later fields fit.
std::vector<std::uint8_t> build(const BmpSpec& s) {
  // Room for the 40 bytes of fields even when the header claims fewer.
  const std::size_t afterHeader =
      14 + std::max<std::uint32_t>(s.headerSize, 40) + (s.headerSize == 40 ? s.masks.size() * 4 : 0);
  const std::size_t pixelStart = afterHeader + s.palette.size() * 4;
  std::vector<std::uint8_t> f(pixelStart);
  f[0] = 'B';
  f[1] = 'M';
  // The size field counts the headers, palette and pixels; offset 10 holds where pixels begin,
  // which hostile cases override.
  put(f, 2, static_cast<std::uint32_t>(pixelStart + s.pixels.size()), 4);
  put(f, 10, s.offset.value_or(static_cast<std::uint32_t>(pixelStart)), 4);
  put(f, 14, s.headerSize, 4);
  put(f, 18, static_cast<std::uint32_t>(s.width), 4);
  put(f, 22, static_cast<std::uint32_t>(s.height), 4);
  put(f, 26, s.planes, 2);
  put(f, 28, s.bits, 2);
  put(f, 30, s.compression, 4);
  // Offset 46 is 14 + 32 into the info header; the fields between 34 and 46 stay zero.
  put(f, 46, s.coloursUsed, 4);
  // Masks start at 54, straight after a 40-byte info header, which for 108- and 124-byte headers
  // is inside them.
  for (std::size_t i = 0; i < s.masks.size(); ++i) put(f, 54 + i * 4, s.masks[i], 4);
  for (std::size_t i = 0; i < s.palette.size(); ++i) put(f, afterHeader + i * 4, s.palette[i], 4);
  f.insert(f.end(), s.pixels.begin(), s.pixels.end());
  return f;
}

// Rows come top first, each pixel as six hex digits and a space, each row closed by "| ", so a 1x1
// red bitmap gives "ff0000 | ".
std::string rowsOf(const Bitmap& b) {
  std::string out;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      const Colour c = b.pixel(x, y);
      char cell[16];
      std::snprintf(cell, sizeof cell, "%02x%02x%02x ", c.red, c.green, c.blue);
      out += cell;
    }
    out += "| ";
  }
  return out;
}

TEST(BmpFile, RoundTripKeepsEveryPixelAndThePadding) {
  // Rows of 3, 6, 9, 12, 15 and 39 bytes need 1, 2, 3, 0, 1 and 1 padding bytes, so every padding
  // length is exercised.
  for (int width : {1, 2, 3, 4, 5, 13}) {
    Bitmap b(width, 3);
    // Seeded by width: a different image per width, the same on every run.
    std::mt19937 random(static_cast<unsigned>(width));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x)
        b.setPixel(x, y, {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                          static_cast<std::uint8_t>(random())});
    const auto file = encodeBmp(b);
    // The encoder writes a bare 54-byte header with no palette, then three rows as long as the
    // bitmap's stride, e.g. width 5 gives 54 + 16 * 3 = 102.
    ASSERT_EQ(file.size(), 54 + b.stride() * 3);
    std::string error;
    const auto back = decodeBmp(file, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(rowsOf(*back), rowsOf(b)) << "width " << width;
    // Comparing the raw buffers, padding included, checks that decoding leaves the padding bytes
    // as they are in the encoded bitmap.
    EXPECT_EQ(std::vector<std::uint8_t>(back->data(), back->data() + back->size()),
              std::vector<std::uint8_t>(b.data(), b.data() + b.size()));
  }
}

TEST(BmpFile, WriteAndReadAFile) {
  // The process id keeps concurrent runs of the test out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("bmp_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Bitmap b(7, 2);
  b.fill({10, 20, 30});
  b.setPixel(6, 1, {255, 0, 255});
  std::string error;
  ASSERT_TRUE(platform::text::writeBmp(dir / "a.bmp", b, &error)) << error;
  const auto back = platform::text::readBmp(dir / "a.bmp", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(rowsOf(*back), rowsOf(b));
  // A missing file fails, and the message names the path.
  EXPECT_FALSE(platform::text::readBmp(dir / "missing.bmp", &error));
  EXPECT_NE(error.find("missing.bmp"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

// Two rows of pixels: the top row (first in a top-down file) red, green, blue,
// white; the bottom row black, white, black, red.
constexpr const char* kExpected = "ff0000 00ff00 0000ff ffffff | 000000 ffffff 000000 ff0000 | ";
// Indices 0 to 4 are black, red, green, blue and white; palette pixel bytes below index into it.
const std::vector<std::uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

struct DepthCase {
  const char* name;
  BmpSpec spec;
};

// Each case encodes the same 4x2 image, kExpected. In the 8-bit case the bottom row 0,4,0,1
// (black, white, black, red) comes first, and 4-byte rows need no padding. In the 4-bit case 0x04
// 0x01 holds the same indices high nibble first, padded to 4 bytes.
std::vector<DepthCase> depthCases() {
  // Bottom-up rows: the bottom row first, each padded to 4 bytes.
  const std::vector<std::uint8_t> bgr24 = {0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 255,
                                           0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  std::vector<std::uint8_t> bgr32;
  // The fourth byte 0x80 is set on every pixel, yet kExpected holds only colours, so the decoder
  // must ignore it.
  for (std::size_t i = 0; i < bgr24.size(); i += 3) bgr32.insert(bgr32.end(), {bgr24[i], bgr24[i + 1], bgr24[i + 2], 0x80});
  // Swaps the two 16-byte rows so the top row comes first, as the negative height below demands.
  std::vector<std::uint8_t> topDown32(bgr32.begin() + 16, bgr32.end());
  topDown32.insert(topDown32.end(), bgr32.begin(), bgr32.begin() + 16);
  // Red in bits 16-23, green in 8-15 and blue in 0-7 match the BGRX byte order of bgr32 read
  // little-endian.
  const std::vector<std::uint32_t> masks = {0x00FF0000, 0x0000FF00, 0x000000FF};

  std::vector<DepthCase> cases;
  cases.push_back({"8-bit palette", {.width = 4, .height = 2, .bits = 8, .coloursUsed = 5, .palette = kPalette,
                                     .pixels = {0, 4, 0, 1, 1, 2, 3, 4}}});
  cases.push_back({"4-bit palette", {.width = 4, .height = 2, .bits = 4, .palette = std::vector<std::uint32_t>(16),
                                     .pixels = {0x04, 0x01, 0, 0, 0x12, 0x34, 0, 0}}});
  // The 4-bit palette has 16 entries; only the first five are filled, the rest stay black.
  for (std::size_t i = 0; i < kPalette.size(); ++i) cases.back().spec.palette[i] = kPalette[i];
  cases.push_back({"24-bit", {.width = 4, .height = 2, .bits = 24, .pixels = bgr24}});
  cases.push_back({"24-bit with a V4 header", {.width = 4, .height = 2, .bits = 24, .headerSize = 108, .pixels = bgr24}});
  cases.push_back({"32-bit", {.width = 4, .height = 2, .bits = 32, .pixels = bgr32}});
  cases.push_back({"32-bit top-down with masks", {.width = 4, .height = -2, .bits = 32, .compression = 3, .masks = masks,
                                                  .pixels = topDown32}});
  cases.push_back({"32-bit with masks in a V5 header", {.width = 4, .height = 2, .bits = 32, .compression = 3,
                                                        .headerSize = 124, .masks = masks, .pixels = bgr32}});
  return cases;
}

TEST(BmpFile, ReadsEachSupportedDepth) {
  for (const auto& c : depthCases()) {
    std::string error;
    const auto b = decodeBmp(build(c.spec), &error);
    ASSERT_TRUE(b) << c.name << ": " << error;
    EXPECT_EQ(rowsOf(*b), kExpected) << c.name;
  }
}

TEST(BmpFile, ReadsOneBitPixelsMostSignificantFirst) {
  // 10 pixels: bits 1100000001 then 01... over two bytes, padded to 4.
  BmpSpec s{.width = 10, .height = 1, .bits = 1, .palette = {0x000000, 0xFFFFFF},
            .pixels = {0b11000000, 0b01000000, 0, 0}};
  std::string error;
  const auto b = decodeBmp(build(s), &error);
  ASSERT_TRUE(b) << error;
  std::string bits;
  // Index 1 is white, so a nonzero red marks a 1 bit.
  for (int x = 0; x < 10; ++x) bits += b->pixel(x, 0).red ? '1' : '0';
  EXPECT_EQ(bits, "1100000001");
}

struct HostileCase {
  const char* name;
  std::vector<std::uint8_t> file;
  const char* error;  // a part of the message
};

std::vector<HostileCase> hostileCases() {
  // A valid 4x2 24-bit file: two rows of 12 bytes. `with` copies and changes its spec; `prefix`
  // cuts its built file.
  const BmpSpec good{.width = 4, .height = 2, .bits = 24, .pixels = std::vector<std::uint8_t>(24)};
  auto with = [&](auto change) {
    BmpSpec s = good;
    change(s);
    return build(s);
  };
  const auto goodFile = build(good);
  auto prefix = [&](std::size_t n) { return std::vector<std::uint8_t>(goodFile.begin(), goodFile.begin() + n); };
  std::vector<HostileCase> cases;
  cases.push_back({"empty file", {}, "too short"});
  cases.push_back({"truncated file header", prefix(10),
                   "too short"});
  auto noSignature = build(good);
  noSignature[0] = 'X';
  cases.push_back({"no signature", noSignature, "signature"});
  // Thirty bytes keep the file header but cut the info header short.
  cases.push_back({"truncated info header", prefix(30),
                   "past the end"});
  cases.push_back({"core header", with([](BmpSpec& s) { s.headerSize = 12; }), "header size"});
  auto hugeHeader = build(good);
  // Byte 17 is the top byte of the header size at offset 14, making it 0xFF000028.
  hugeHeader[17] = 0xFF;
  cases.push_back({"huge header size", hugeHeader, "header size"});
  cases.push_back({"offset past the end", with([](BmpSpec& s) { s.offset = 0xFFFFFFFF; }), "past the end"});
  // Offset 20 points inside the 54 header bytes.
  cases.push_back({"offset inside the headers", with([](BmpSpec& s) { s.offset = 20; }), "overlaps"});
  cases.push_back({"pixels one byte short", with([](BmpSpec& s) { s.pixels.pop_back(); }), "past the end"});
  cases.push_back({"zero width", with([](BmpSpec& s) { s.width = 0; }), "bad size"});
  cases.push_back({"zero height", with([](BmpSpec& s) { s.height = 0; }), "bad size"});
  cases.push_back({"negative width", with([](BmpSpec& s) { s.width = -4; }), "bad size"});
  // INT32_MIN has no positive counterpart in a 32-bit int, so it cannot be turned into a top-down
  // height.
  cases.push_back({"smallest height", with([](BmpSpec& s) { s.height = INT32_MIN; }), "bad size"});
  // Only "limit" is expected even though the pixel bytes are also missing, so the size limit is
  // checked first.
  cases.push_back({"huge width", with([](BmpSpec& s) { s.width = 100000; }), "limit"});
  cases.push_back({"huge top-down height", with([](BmpSpec& s) { s.height = -100000; }), "limit"});
  // This is 16384 * 16384 pixels, yet at 1 bit only 32 MiB of data, so the limit is on pixels, not
  // bytes.
  cases.push_back({"too many pixels", with([](BmpSpec& s) { s.width = 16384, s.height = 16384, s.bits = 1; }),
                   "limit"});
  // This passes the limit, but its 24-bit rows need 16384 * 3 * 4 = 196608 bytes against the 24
  // present.
  cases.push_back({"huge width claimed by a small file", with([](BmpSpec& s) { s.width = 16384, s.height = 4; }),
                   "past the end"});
  for (std::uint16_t bits : {0, 2, 16, 48, 65535})
    cases.push_back({"bad bit count", with([bits](BmpSpec& s) { s.bits = bits; }), "bit count"});
  cases.push_back({"two planes", with([](BmpSpec& s) { s.planes = 2; }), "plane"});
  // Compression type 3 is accepted in depthCases; every other nonzero type listed here is refused.
  for (std::uint32_t type : {1u, 2u, 4u, 5u, 6u, 0x7FFFFFFFu})
    cases.push_back({"compressed", with([type](BmpSpec& s) { s.compression = type; }), "compressed"});
  cases.push_back({"masks with 24 bits", with([](BmpSpec& s) { s.compression = 3, s.masks = {0xFF, 0xFF00, 0xFF0000}; }),
                   "masks"});
  // 32-bit bitfields in the reverse order of the accepted layout; pixels are resized to 4 * 4 * 2
  // = 32 bytes.
  cases.push_back({"masks of another layout",
                   with([](BmpSpec& s) { s.bits = 32, s.pixels.resize(32), s.compression = 3,
                                         s.masks = {0xFF, 0xFF00, 0xFF0000}; }),
                   "masks"});
  // An empty fragment matches any message, so this only demands failure and the "BMP: " prefix.
  cases.push_back({"masks cut off", prefix(54), ""});
  {
    auto f = with([](BmpSpec& s) { s.bits = 32, s.compression = 3; });
    // Keeps 4 bytes after the 40-byte header, room for one of the three 4-byte masks.
    f.resize(58);
    cases.push_back({"masks past the end", f, "masks run past"});
  }
  // An 8-bit image can index at most 256 entries.
  cases.push_back({"more palette entries than the depth allows",
                   with([](BmpSpec& s) { s.bits = 8, s.coloursUsed = 257, s.pixels.resize(8); }), "palette entries"});
  // Two hundred entries claim 800 bytes where the file holds only 8 pixel bytes after the header.
  cases.push_back({"palette past the end", with([](BmpSpec& s) { s.bits = 8, s.coloursUsed = 200, s.pixels.resize(8); }),
                   "palette runs past"});
  cases.push_back({"palette index beyond the palette",
                   with([](BmpSpec& s) { s.bits = 8, s.coloursUsed = 2, s.palette = {0, 0}, s.pixels = {0, 1, 2, 0, 0, 0, 0, 0}; }),
                   "palette index"});
  return cases;
}

TEST(BmpFile, RefusesMalformedFilesWithAReason) {
  for (const auto& c : hostileCases()) {
    std::string error;
    EXPECT_FALSE(decodeBmp(c.file, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // rfind at position 0 is a prefix test: every message must start with "BMP: ".
    EXPECT_EQ(error.rfind("BMP: ", 0), 0u) << c.name << ": " << error;
  }
}

TEST(BmpFile, EveryTruncationOfAValidFileIsRefused) {
  for (const auto& c : depthCases()) {
    const auto file = build(c.spec);
    // Every proper prefix, from empty to one byte short, must be refused; the call also works
    // without an error pointer.
    for (std::size_t n = 0; n < file.size(); ++n) {
      std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(decodeBmp(cut)) << c.name << " cut to " << n;
    }
  }
}

TEST(BmpFile, RandomDamageNeverReadsOutside) {
  std::mt19937 random(7);
  for (const auto& c : depthCases()) {
    const auto file = build(c.spec);
    // The seed is fixed, so the same 300 damaged copies per case recur on every run.
    for (int round = 0; round < 300; ++round) {
      auto damaged = file;
      for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
      std::string error;
      // Damage may leave a valid file, so success is allowed; only a refusal must carry a message.
      if (!decodeBmp(damaged, &error)) {
        EXPECT_FALSE(error.empty());
      }
    }
  }
}

}  // namespace
