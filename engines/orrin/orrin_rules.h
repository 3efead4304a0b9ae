// The engine's pure rules, kept apart so that tests can drive them by table:
// the caption and its block, the focus frame sizes and the pointer capture region
// (the video window's place and the audio renderer: engines/common).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "koString.h"
#include "orrin_types.h"
#include "wire_protocol.h"

namespace orrin {

// The user data of the main video: the caption's first bytes (at most 62,
// cut at a UTF-8 character boundary) padded with zero bytes, or zero bytes
// only while the caption is off or empty.
inline constexpr unsigned kCaptionBytes = VZ_CAPTION_BYTES;
using CaptionUserData = std::array<unsigned char, engines::kCaptionUserDataSize>;
CaptionUserData captionUserData(bool captionOn, const koString& caption);

// Whether the engine takes the text as its caption: one line, without a line
// break. The viewers draw one line over the picture's bottom rows, and the
// settings file keeps each value on a line of its own.
bool takesCaption(const koString& caption);

// The focus frame's size for a VideoResolutionEnum code; 10 x 10 for any
// code without a size of its own (Through included).
void frameSize(int code, unsigned& width, unsigned& height);

// The VideoResolutionEnum code whose size lies nearest to width x height
// (the least sum of the differences across and down; the lower code of two
// alike): how the status record names a size in no entry, for viewers that
// know only the table.
int nearestResolution(int width, int height);

struct FocusRegion {
  float originX = 0;
  float originY = 0;
  float width = 1;
  float height = 1;
  friend bool operator==(const FocusRegion&, const FocusRegion&) = default;
};

// The desktop placed relative to the video window (at x, y, of w x h), in
// units of the window's size, for CoordinateEnum VideoWindow; the whole
// desktop (0, 0, 1, 1) for any other coordinate. A window without width or
// height gives an empty region at (-1, -1): there is no picture to map to,
// so every position lies off it.
FocusRegion focusRegion(int coordinate, int x, int y, unsigned w, unsigned h, unsigned desktopWidth,
                        unsigned desktopHeight);

}  // namespace orrin
