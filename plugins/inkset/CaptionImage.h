// CaptionImage: a caption rendered once (white text with a black outline on
// the magenta key colour) and copied onto every frame without its key
// pixels. Rendered again on every effective change of text, size, font size
// or alignment.
//
// Threading: one thread at a time (the filter's lock).
#pragma once

#include <memory>
#include <string>

#include "bitmap.h"
#include "font.h"
#include "FrameOverlay.h"

class CaptionImage : public FrameOverlay {
 public:
  // The key colour: pixels of it are not drawn.
  static constexpr platform::text::Colour kKey{255, 0, 255};

  CaptionImage(int fontSize, int alignment);

  void setText(const std::string& text);
  void setSize(int width, int height);
  void setFontSize(int size);
  // 0 left, 1 centre, 2 right; any other value counts as left.
  void setAlignment(int alignment);
  // The image's top-left corner, from the frame's top-left corner.
  void setPosition(int x, int y);

  void draw(std::uint8_t* frame, std::size_t length) override;

  const std::string& text() const { return _text; }
  int width() const { return _width; }
  int height() const { return _height; }
  // The rendered image; empty while there is no text.
  const platform::text::Bitmap& pixels() const { return _pixels; }
  int renderCount() const { return _renders; }

 private:
  void render();

  std::string _text;
  int _width = 200;
  int _height = 64;
  int _fontSize;
  int _alignment;
  int _x = 0, _y = 0;
  platform::text::Bitmap _pixels;
  std::unique_ptr<platform::text::Font> _font;  // of _fontCell; made on demand
  int _fontCell = 0;
  int _renders = 0;
};
