/*
 * Keeps a caption as a bitmap rendered in advance and copies it onto frames. Each setter that
 * changes the text, size, font size or alignment calls render, which rebuilds _pixels. setPosition
 * only moves where draw copies the bitmap, without rendering again. draw walks the image rows and
 * columns that fall inside the frame and skips key-coloured pixels, so only the outline and the
 * face are written.
 */
#include "CaptionImage.h"

#include <algorithm>
#include <cstring>

using platform::text::Alignment;
using platform::text::Bitmap;
using platform::text::Colour;
using platform::text::Font;
using platform::text::Rect;
using platform::text::TextFormat;

CaptionImage::CaptionImage(int fontSize, int alignment) : _fontSize(fontSize), _alignment(alignment) { render(); }

void CaptionImage::setText(const std::string& text) {
  // Setting an unchanged value skips the render, which would otherwise redo every font draw.
  if (text == _text) return;
  _text = text;
  render();
}

void CaptionImage::setSize(int width, int height) {
  if (width == _width && height == _height) return;
  _width = width;
  _height = height;
  render();
}

void CaptionImage::setFontSize(int size) {
  if (size == _fontSize) return;
  _fontSize = size;
  render();
}

void CaptionImage::setAlignment(int alignment) {
  if (alignment == _alignment) return;
  _alignment = alignment;
  render();
}

void CaptionImage::setPosition(int x, int y) {
  _x = x;
  _y = y;
}

void CaptionImage::render() {
  ++_renders;
  // Cleared first, so any early return leaves an empty image and draw copies nothing.
  _pixels = Bitmap();
  if (_text.empty()) return;
  Bitmap image(_width, _height);
  if (image.empty()) return;
  // The font is rebuilt only when the size has changed since it was made.
  if (!_font || _fontCell != _fontSize) {
    _font = Font::create("", _fontSize);
    _fontCell = _fontSize;
  }
  if (!_font) return;
  // The background is filled with the key colour, so draw skips it.
  image.fill(kKey);
  const TextFormat format{_alignment == 1   ? Alignment::Centre
                          : _alignment == 2 ? Alignment::Right
                                            : Alignment::Left,
                          true};
  // The outline: the text in black shifted by 0..2 both ways; then the face.
  for (int dx = 0; dx <= 2; ++dx)
    for (int dy = 0; dy <= 2; ++dy)
      _font->draw(image.view(), _text, Rect{dx, dy, _width + dx, _height + dy}, format, Colour{0, 0, 0});
  // The face is drawn at offset 1, the middle of the 0..2 outline shifts, so the outline shows
  // evenly on all sides.
  _font->draw(image.view(), _text, Rect{1, 1, _width + 1, _height + 1}, format, Colour{255, 255, 255});
  _pixels = std::move(image);
}

void CaptionImage::draw(std::uint8_t* frame, std::size_t length) {
  if (_pixels.empty() || frame == nullptr || !holdsFrame(length)) return;
  // Image columns and rows that land inside the frame.
  const int firstColumn = std::max(0, -_x);
  const int endColumn = std::min(_width, _frameWidth - _x);
  // Example: frame height 1080, y 0 and height 64 give rowBase 1016. Image rows 0..63 land on
  // frame rows 1016..1079, the top of a bottom-up frame.
  const int rowBase = _frameHeight - _y - _height;  // frame row of image row 0 (both bottom-up)
  const int firstRow = std::max(0, -rowBase);
  // With y = -10, rowBase is 1026 and endRow is min(64, 54) = 54, so the image's top 10 rows,
  // which lie above the frame, are cut.
  const int endRow = std::min(_height, _frameHeight - rowBase);
  if (firstColumn >= endColumn) return;
  for (int e = firstRow; e < endRow; ++e) {
    const std::uint8_t* src = _pixels.data() + static_cast<std::size_t>(e) * _pixels.stride();
    std::uint8_t* dst = frame + static_cast<std::size_t>(rowBase + e) * _frameStride;
    for (int i = firstColumn; i < endColumn; ++i) {
      const std::uint8_t* p = src + static_cast<std::size_t>(i) * 3;
      // Key-coloured pixels are left as the frame's own pixels.
      if (p[0] == kKey.blue && p[1] == kKey.green && p[2] == kKey.red) continue;
      std::memcpy(dst + static_cast<std::size_t>(_x + i) * 3, p, 3);
    }
  }
}
