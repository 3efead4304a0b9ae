// Drawing of the digital clock's frame: the background colour, the header
// text at the top, the time (hours, minutes, seconds) in the middle and the
// footer text at the bottom, each centred, in the font colour.
//
// Threads: one at a time (it keeps its fonts).
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "bitmap.h"
#include "font.h"

struct ClockFaceSettings {
  int fontSize = 48;
  platform::text::Colour fontColour{255, 255, 255};
  platform::text::Colour background{0, 0, 64};
  std::string header;
  std::string footer;
};

class ClockFace {
 public:
  static constexpr int kMinFontSize = 4;

  // The time as drawn, "HH:MM:SS".
  static std::string timeText(const std::tm& time);

  // Draws the whole frame. Without a usable font only the background is drawn.
  void draw(const platform::text::BitmapView& frame, const ClockFaceSettings& settings, const std::tm& time);

 private:
  platform::text::Font* font(std::unique_ptr<platform::text::Font>& slot, int cellHeight);

  std::unique_ptr<platform::text::Font> _timeFont;
  std::unique_ptr<platform::text::Font> _textFont;
  bool _fontFailed = false;  // no font could be opened: stop trying
};
