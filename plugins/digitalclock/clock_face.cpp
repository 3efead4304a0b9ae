/*
 * Draws a whole clock frame in place: every pixel is first set to the background, then, if fonts
 * can be had, the header and footer go at the top and bottom in a half-size font, with the
 * "HH:MM:SS" time centred between them in the full-size font. Fonts are kept per slot and created
 * again only when the clamped cell height changes; once a creation fails, no new font is attempted
 * by this ClockFace.
 */
#include "clock_face.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using platform::text::Alignment;
using platform::text::BitmapView;
using platform::text::Font;
using platform::text::Rect;
using platform::text::TextFormat;

std::string ClockFace::timeText(const std::tm& time) {
  char text[16];
  // Clamping to 0..99 keeps each field to exactly two digits, so the text is 8 characters and fits
  // the buffer.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", std::clamp(time.tm_hour, 0, 99), std::clamp(time.tm_min, 0, 99),
                std::clamp(time.tm_sec, 0, 99));
  return text;
}

Font* ClockFace::font(std::unique_ptr<Font>& slot, int cellHeight) {
  cellHeight = std::clamp(cellHeight, kMinFontSize, Font::kMaxCellHeight);
  // A cached font of the right height is still returned after a failure; only new heights give
  // null.
  if (slot && slot->cellHeight() == cellHeight) return slot.get();
  if (_fontFailed) return nullptr;
  slot = Font::create("", cellHeight);
  if (!slot) _fontFailed = true;
  return slot.get();
}

void ClockFace::draw(const BitmapView& frame, const ClockFaceSettings& s, const std::tm& time) {
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t* row = frame.rowFromTop(y);
    // Each pixel is three bytes in blue, green, red order.
    for (int x = 0; x < frame.width; ++x) {
      row[3 * x] = s.background.blue;
      row[3 * x + 1] = s.background.green;
      row[3 * x + 2] = s.background.red;
    }
  }
  Font* big = font(_timeFont, s.fontSize);
  // Half the size, but never below 4: 48 gives 24, while 6 gives 3, which is raised to 4.
  Font* small = font(_textFont, std::max(s.fontSize / 2, kMinFontSize));
  if (big == nullptr || small == nullptr) return;

  const TextFormat centred{Alignment::Centre, true};
  // A height of 480 gives a margin of 12; heights under 40 give 1.
  const int margin = std::max(frame.height / 40, 1);
  int headerBottom = margin;
  if (!s.header.empty()) {
    const int h = small->measure(s.header, frame.width, centred).height;
    small->draw(frame, s.header, Rect{0, margin, frame.width, margin + h}, centred, s.fontColour);
    headerBottom = margin + h;
  }
  int footerTop = frame.height - margin;
  if (!s.footer.empty()) {
    const int h = small->measure(s.footer, frame.width, centred).height;
    footerTop = frame.height - margin - h;
    small->draw(frame, s.footer, Rect{0, footerTop, frame.width, frame.height - margin}, centred, s.fontColour);
  }
  // The time centred in the space between the texts (or in the frame when
  // they leave no room).
  const std::string now = timeText(time);
  const TextFormat line{Alignment::Centre, false};
  // A width of 0 with wrapping off measures the time as one line.
  const int h = big->measure(now, 0, line).height;
  // For example, height 480, margin 12, a header and footer each 30 high and a time 48 high give
  // headerBottom 42, footerTop 438 and top 42 + (396 - 48) / 2 = 216.
  int top = headerBottom + (footerTop - headerBottom - h) / 2;
  if (footerTop - headerBottom < h) top = (frame.height - h) / 2;
  big->draw(frame, now, Rect{0, top, frame.width, top + h}, line, s.fontColour);
}
