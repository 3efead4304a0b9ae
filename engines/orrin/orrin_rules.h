// The engine's pure rules, kept apart so that tests can drive them by table:
// the caption block, the focus frame sizes and the pointer capture region
// (the video window's place and the audio renderer: engines/common).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "koString.h"
#include "orrin_types.h"

namespace orrin {

// The user data of the main video: the caption's first bytes (at most 62,
// cut at a UTF-8 character boundary) padded with zero bytes, or 64 zero
// bytes while the caption is off or empty.
inline constexpr unsigned kCaptionBytes = VZ_CAPTION_BYTES;
using CaptionUserData = std::array<unsigned char, 64>;
CaptionUserData captionUserData(bool captionOn, const koString& caption);

// The focus frame's size for a VideoResolutionEnum code; 10 x 10 for any
// code without a size of its own (Through included).
void frameSize(int code, unsigned& width, unsigned& height);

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
// height gives an empty region (0, 0, 0, 0): there is no picture to map to.
FocusRegion focusRegion(int coordinate, int x, int y, unsigned w, unsigned h, unsigned desktopWidth,
                        unsigned desktopHeight);

// The settings file's words. Enumerations go by name: writing a value
// without a name of its own gives the fallback name (the first).
enum class Names { FocusDisplay, VideoResolution, MaskType, BlendingType, Coordinate };
const char* nameOf(Names names, int value);
// The value a name stands for, compared without case; false for no name.
bool valueOf(Names names, const char* text, int& value);
// "true" or "false", without case; false for any other text.
bool parseBool(const char* text, bool& value);
// A whole decimal number (blanks around it allowed) that fits an int.
bool parseInt(const char* text, int& value);
// A rate: an unsigned number of bit/s up to 4294967295, or its int form as
// the engine carries it (negative above 2^31 - 1).
bool parseRate(const char* text, int& value);
// The rate's text: the unsigned number the int carries.
koString rateText(int value);

}  // namespace orrin
