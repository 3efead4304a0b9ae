// The outlines the frame draw filter draws: rectangle bands or oval rings,
// `thickness` pixels wide, inside a box, clipped pixel by pixel to a
// bottom-up RGB24 frame whose rows lie a stride apart (a DIB's are padded to
// 4 bytes). Loops run over the visible part only, whatever the box's size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inkset {

struct FrameView {
  std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  std::size_t stride = 0;  // 0: width * 3
};

// The box: left column and top row counted from the frame's top-left corner.
struct OutlineBox {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// Colour bytes in frame order: blue, green, red.
struct FrameColour {
  std::uint8_t blue = 255, green = 255, red = 255;
};

void drawRectangleOutline(const FrameView& frame, const OutlineBox& box, std::uint32_t thickness, FrameColour colour);
void drawOvalOutline(const FrameView& frame, const OutlineBox& box, std::uint32_t thickness, FrameColour colour);

}  // namespace inkset
