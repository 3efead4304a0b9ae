// PhraseItem: a phrase the pointer shows while its buttons are held, with the
// shape and colour it is drawn in. Saved as 135 bytes: 128 text bytes, u16
// show button mask, i16 shape, 3 bytes colour.
#pragma once

#include <cstdint>

struct PhraseItem {
  static constexpr std::uint32_t kTextSize = 128;  // at most 127 characters and a zero byte
  static constexpr std::uint32_t kSavedSize = 135;

  char text[kTextSize] = {};
  std::uint16_t showButton = 0;
  std::int16_t shape = 0;
  std::uint8_t color[3] = {255, 255, 255};
};
