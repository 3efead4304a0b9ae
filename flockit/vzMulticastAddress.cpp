/*
 * Builds a random multicast group address as text from vzRandomDraw draws; createAddress picks the
 * IPv4 or IPv6 builder by family and gives an empty text for any other value.
 */
#include "vzMulticastAddress.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "random_draw.h"

namespace {

// One draw scaled to 0..limit and rounded up; the factors are the single-precision
// values nearest to 15/32767 and 255/32767.
int scaledDraw(float factor) {
  return static_cast<int>(std::ceil(static_cast<float>(vzRandomDraw()) * factor));
}

koString createIPv4() {
  const float kFifteen = 15.0f / 32767.0f;
  const float kByte = 255.0f / 32767.0f;
  const int a = 224 + scaledDraw(kFifteen);
  const int b = scaledDraw(kByte);
  const int c = scaledDraw(kByte);
  const int d = scaledDraw(kByte);
  const uint32_t v = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
                     static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d);
  const uint32_t r = v % 0x0FFFFEFFu + 0xE0000100u;
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", r >> 24, r >> 16 & 0xFF, r >> 8 & 0xFF, r & 0xFF);
  return koString(text);
}

// "ff15": flags 1 (transient), scope 5 (site-local), which hosts deliver.
koString createIPv6() {
  std::string text = "ff15";
  for (int i = 0; i < 7; ++i) {
    // Each remainder is 0 to 254, so a group is at most 254*256+254 = 0xfefe; %x drops leading
    // zeros, so high 1 and low 2 give ":102".
    const int high = vzRandomDraw() % 255;
    const int low = vzRandomDraw() % 255;
    char group[8];
    std::snprintf(group, sizeof group, ":%x", high * 256 + low);
    text += group;
  }
  return koString(text.c_str());
}

}  // namespace

koString vzMulticastAddress::createAddress(AddressFamilyEnum family) {
  switch (family) {
    case IPv4Family:
      return createIPv4();
    case IPv6Family:
      return createIPv6();
  }
  return koString();
}
