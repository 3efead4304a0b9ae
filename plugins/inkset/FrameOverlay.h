// An image drawn onto bottom-up RGB24 frames (bytes blue, green, red) of a
// known size, their rows a stride apart (a DIB's are padded to 4 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

class FrameOverlay {
 public:
  virtual ~FrameOverlay() = default;
  // Draws onto `frame` of `length` valid bytes; nothing when the frame is
  // shorter than its size says.
  virtual void draw(std::uint8_t* frame, std::size_t length) = 0;

  // A stride of 0: rows of the width's pixels alone.
  void setFrameSize(int width, int height, std::size_t stride = 0) {
    _frameWidth = width;
    _frameHeight = height;
    _frameStride = stride != 0 ? stride : static_cast<std::size_t>(width > 0 ? width : 0) * 3;
  }
  void getFrameSize(int* width, int* height) const {
    *width = _frameWidth;
    *height = _frameHeight;
  }

 protected:
  // True when `length` bytes hold a whole frame of the set size (the last
  // row's padding aside).
  bool holdsFrame(std::size_t length) const {
    const std::size_t row = static_cast<std::size_t>(_frameWidth > 0 ? _frameWidth : 0) * 3;
    return _frameWidth > 0 && _frameHeight > 0 && _frameStride >= row && length >= row &&
           (length - row) / _frameStride + 1 >= static_cast<std::size_t>(_frameHeight);
  }

  int _frameWidth = 0;
  int _frameHeight = 0;
  std::size_t _frameStride = 0;
};
