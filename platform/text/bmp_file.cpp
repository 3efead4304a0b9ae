/*
 * Parses a BMP held in memory by checking every header field, table and row against the file
 * length before any pixel is read, then expands palette, 24-bit or 32-bit pixels into a Bitmap.
 * readBmp caps the file size, loads it whole and adds the path to any message; encodeBmp copies a
 * Bitmap's DIB rows behind a 40-byte header, and writeBmp writes those bytes to a temporary file
 * then renames it over the target.
 */
#include "bmp_file.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "zebyteorder.h"

namespace platform::text {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Compression codes of the info header.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;

std::uint16_t u16(const std::uint8_t* p) { return ze::getLE16(p); }
std::uint32_t u32(const std::uint8_t* p) { return ze::getLE32(p); }
std::int32_t i32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.resize(out.size() + 2);
  ze::putLE16(&out[out.size() - 2], v);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.resize(out.size() + 4);
  ze::putLE32(&out[out.size() - 4], v);
}

std::optional<Bitmap> fail(std::string* error, std::string message) {
  if (error) *error = "BMP: " + std::move(message);
  return std::nullopt;
}

bool knownHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

}  // namespace

std::optional<Bitmap> decodeBmp(std::span<const std::uint8_t> file, std::string* error) {
  const std::uint64_t fileSize = file.size();
  const std::uint8_t* f = file.data();
  // The file header plus the 4-byte info header size must be present before either can be read.
  if (fileSize < kFileHeaderSize + 4) return fail(error, "file too short for its headers");
  if (f[0] != 'B' || f[1] != 'M') return fail(error, "not a bitmap file (no \"BM\" signature)");
  const std::uint64_t pixelOffset = u32(f + 10);
  const std::uint32_t headerSize = u32(f + kFileHeaderSize);
  // Only the 40-byte header and the longer sizes listed are accepted; every one of them holds the
  // fields read below at fixed offsets.
  if (!knownHeaderSize(headerSize))
    return fail(error, "unsupported info header size " + std::to_string(headerSize));
  // After this check every field of the info header lies inside the file.
  if (kFileHeaderSize + headerSize > fileSize) return fail(error, "info header runs past the end of the file");
  const std::uint8_t* h = f + kFileHeaderSize;

  const std::int32_t width = i32(h + 4);
  const std::int32_t rawHeight = i32(h + 8);
  const std::uint16_t planes = u16(h + 12);
  const std::uint16_t bits = u16(h + 14);
  const std::uint32_t compression = u32(h + 16);
  const std::uint32_t coloursUsed = u32(h + 32);

  if (planes != 1) return fail(error, "plane count " + std::to_string(planes) + " is not 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return fail(error, "unsupported bit count " + std::to_string(bits));
  // INT32_MIN is refused because its negation below would overflow.
  if (width < 1 || rawHeight == 0 || rawHeight == INT32_MIN)
    return fail(error, "bad size " + std::to_string(width) + " x " + std::to_string(rawHeight));
  const bool topDown = rawHeight < 0;
  const std::int32_t height = topDown ? -rawHeight : rawHeight;
  // Limits are checked here so an oversized file fails with a message before the Bitmap is
  // allocated.
  if (width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension ||
      std::int64_t{width} * height > Bitmap::kMaxPixels)
    return fail(error, "size " + std::to_string(width) + " x " + std::to_string(height) + " beyond the limit");

  // Colour masks: after a 40-byte header, inside the longer ones. Only the
  // plain layout of 32-bit pixels (blue, green, red, unused) is accepted.
  std::uint64_t tableOffset = kFileHeaderSize + headerSize;
  if (compression == kBitFields) {
    if (bits != 32) return fail(error, "colour masks with " + std::to_string(bits) + " bits per pixel");
    const std::uint8_t* masks = h + 40;
    // After a 40-byte header the three masks follow it as 12 extra bytes; the longer headers (52
    // bytes and up) already contain them, covered by the earlier header-length check.
    if (headerSize == kInfoHeaderSize) {
      if (tableOffset + 12 > fileSize) return fail(error, "colour masks run past the end of the file");
      tableOffset += 12;
    }
    if (u32(masks) != 0x00FF0000u || u32(masks + 4) != 0x0000FF00u || u32(masks + 8) != 0x000000FFu)
      return fail(error, "unsupported colour masks");
  } else if (compression != kRgb) {
    return fail(error, "compressed bitmaps (type " + std::to_string(compression) + ") are not supported");
  }

  // Palette of 4-byte entries (blue, green, red, unused).
  std::uint64_t paletteSize = 0;
  if (bits <= 8) {
    const std::uint32_t maxColours = 1u << bits;
    if (coloursUsed > maxColours)
      return fail(error, std::to_string(coloursUsed) + " palette entries for " + std::to_string(bits) + " bits");
    // A count of 0 means the full table: 8 bits gives 256 entries, 1024 bytes.
    paletteSize = coloursUsed ? coloursUsed : maxColours;
    if (tableOffset + paletteSize * 4 > fileSize) return fail(error, "palette runs past the end of the file");
  }
  const std::uint8_t* palette = f + tableOffset;
  const std::uint64_t headersEnd = tableOffset + paletteSize * 4;

  // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes; width 10
  // at 1 bit gives 4.
  const std::uint64_t rowBytes = (std::uint64_t{static_cast<std::uint32_t>(width)} * bits + 31) / 32 * 4;
  if (pixelOffset < headersEnd) return fail(error, "pixel data overlaps the headers");
  // Comparing against the remaining bytes, after checking that the offset is inside the file,
  // keeps the product from being added to an offset that could wrap.
  if (pixelOffset > fileSize || rowBytes * static_cast<std::uint64_t>(height) > fileSize - pixelOffset)
    return fail(error, "pixel data runs past the end of the file");

  Bitmap out(width, height);
  if (out.empty()) return fail(error, "out of memory");
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    const std::uint8_t* src = f + pixelOffset + rowBytes * static_cast<std::uint64_t>(fileRow);
    // Bottom-up files store the bottom row first, like the output.
    const int outRow = topDown ? height - 1 - fileRow : fileRow;
    std::uint8_t* dst = out.data() + out.stride() * static_cast<std::size_t>(outRow);
    for (int x = 0; x < width; ++x, dst += 3) {
      if (bits >= 24) {
        // 32-bit pixels step 4 bytes and their fourth byte is dropped.
        const std::uint8_t* p = src + static_cast<std::size_t>(x) * (bits / 8);
        dst[0] = p[0];
        dst[1] = p[1];
        dst[2] = p[2];
        continue;
      }
      const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
      // Leftmost pixel in the high bits: at 4 bits, x 0 shifts by 4 (high nibble) and x 1 by 0
      // (low nibble).
      const unsigned index = (src[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
      // A short palette (colours used below the maximum) can leave valid-looking indices without
      // an entry, so each one is checked.
      if (index >= paletteSize)
        return fail(error, "palette index " + std::to_string(index) + " beyond the " +
                               std::to_string(paletteSize) + " entries");
      const std::uint8_t* entry = palette + index * 4;
      dst[0] = entry[0];
      dst[1] = entry[1];
      dst[2] = entry[2];
    }
  }
  return out;
}

std::optional<Bitmap> readBmp(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail(error, "cannot open " + path.string() + ": " + ec.message());
  // The size is checked before the buffer for the whole file is allocated.
  if (size > kMaxBmpFileSize) return fail(error, path.string() + " is too large");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return fail(error, "cannot read " + path.string());
  std::string why;
  auto bitmap = decodeBmp(bytes, &why);
  // decodeBmp's message already carries the "BMP: " prefix; the path is appended after it.
  if (!bitmap && error) *error = why + " (" + path.string() + ")";
  return bitmap;
}

std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap) {
  // The bitmap's bytes already include the 4-byte row padding a BMP file needs, so they are copied
  // as they are.
  const std::uint32_t imageSize = static_cast<std::uint32_t>(bitmap.size());
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  std::vector<std::uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + imageSize);
  put32(out, 0);
  put32(out, offset);
  put32(out, kInfoHeaderSize);
  put32(out, static_cast<std::uint32_t>(bitmap.width()));
  // A positive height written above marks the rows as bottom-up, matching the Bitmap's order.
  put32(out, static_cast<std::uint32_t>(bitmap.height()));
  put16(out, 1);
  put16(out, 24);
  put32(out, kRgb);
  put32(out, imageSize);
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  out.insert(out.end(), bitmap.data(), bitmap.data() + bitmap.size());
  return out;
}

bool writeBmp(const std::filesystem::path& path, const Bitmap& bitmap, std::string* error) {
  const auto bytes = encodeBmp(bitmap);
  std::filesystem::path temporary = path;
  // The target is replaced only after the complete bytes are written and flushed; a failed write
  // removes the partial temporary file and leaves any existing file at the target as it was.
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
      if (error) *error = "BMP: cannot write " + temporary.string();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    if (error) *error = "BMP: cannot rename to " + path.string() + ": " + ec.message();
    // The message is already built, so reusing ec for the cleanup loses nothing.
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace platform::text
