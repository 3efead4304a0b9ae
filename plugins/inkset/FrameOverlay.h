// An image drawn onto bottom-up RGB24 frames (rows unpadded, bytes blue,
// green, red) of a known size.
#pragma once

#include <cstddef>
#include <cstdint>

class FrameOverlay {
 public:
  virtual ~FrameOverlay() = default;
  // Draws onto `frame` of `length` valid bytes; nothing when the frame is
  // shorter than its size says.
  virtual void draw(std::uint8_t* frame, std::size_t length) = 0;

  void setFrameSize(int width, int height) {
    _frameWidth = width;
    _frameHeight = height;
  }
  void getFrameSize(int* width, int* height) const {
    *width = _frameWidth;
    *height = _frameHeight;
  }

 protected:
  // True when `length` bytes hold a whole frame of the set size.
  bool holdsFrame(std::size_t length) const {
    return _frameWidth > 0 && _frameHeight > 0 &&
           length / 3 / static_cast<std::size_t>(_frameWidth) >= static_cast<std::size_t>(_frameHeight);
  }

  int _frameWidth = 0;
  int _frameHeight = 0;
};
