// Globally unique identifiers: class ids, interface ids, media types.
// Text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; byte form as written to
// streams and the wire: Data1, Data2, Data3 little-endian, then Data4 as is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};

namespace platform::com {

inline constexpr std::size_t kGuidTextLength = 38;  // with braces
inline constexpr std::size_t kGuidByteSize = 16;

namespace detail {
constexpr int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace detail

// Parses the text form, with or without braces, hex digits in either case.
constexpr std::optional<GUID> parseGuid(std::string_view text) {
  if (text.size() == kGuidTextLength) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, kGuidTextLength - 2);
  }
  if (text.size() != kGuidTextLength - 2) return std::nullopt;
  std::uint8_t bytes[16]{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hi = detail::hexValue(text[i]);
    const int lo = detail::hexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  GUID g{};
  g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  return g;
}

// A constant from its text; a malformed text does not compile.
consteval GUID guid(std::string_view text) {
  const auto g = parseGuid(text);
  if (!g) throw "malformed GUID text";
  return *g;
}

// Upper-case text with braces.
std::string toString(const GUID& g);

std::array<std::uint8_t, kGuidByteSize> guidToBytes(const GUID& g);
GUID guidFromBytes(const std::uint8_t* bytes);  // reads kGuidByteSize bytes

}  // namespace platform::com

template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept;
};
