// What the sender engine shares with its host: the export mark, the UI
// callback and the enumerations its operations carry as ints.
#pragma once

#include <cstdint>

#include "flat_types.h"

#define ORRIN_API __attribute__((visibility("default")))

// The host's UI callback (UICallbackFunction, flat_types.h) is raised on the
// thread doing the work, which holds the engine lock: the host must not block
// in it nor call back into the engine from it.

namespace orrin {

enum ErrorCategoryEnum {
  NoError = 0,
  WrongCapture = 1,
  WrongEncoder = 2,
  WrongMediaType = 3,
  DecoderNotFound = 4,
  Unexpected = 5,
};
enum CoordinateEnum { DesktopWindow = 0, VideoWindow = 1 };
enum VideoWindowPolicyEnum { FitToWindow = 0, OriginalSize = 1 };
enum MaskTypeEnum { MaskRectangle = 0, MaskOval = 1, MaskCheckers = 2 };
enum BlendingTypeEnum { BlendingSimple = 0, BlendingBlending = 1 };
// VideoResolutionEnum: codes 0 (SQCIF) to 15 (SDTV480I) and 16 (Through).
inline constexpr int kVideoResolutionThrough = 16;

}  // namespace orrin
