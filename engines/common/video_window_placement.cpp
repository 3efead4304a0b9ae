/*
 * Places the video window inside its owner. OriginalSize centres the video at its own size, and
 * FitToWindow either stretches it over the owner or scales it to the largest size of the video's
 * aspect, centred on the other axis. Any other policy, or a size the chosen branch needs that is
 * zero, returns the default 1 x 1 at (0, 0).
 */
#include "video_window_placement.h"

#include <cmath>

namespace engines {

namespace {
constexpr int kFitToWindow = 0;
constexpr int kOriginalSize = 1;
}  // namespace

VideoWindowPlacement placeVideoWindow(int policy, bool keepAspect, unsigned ownerWidth, unsigned ownerHeight,
                                      unsigned videoWidth, unsigned videoHeight) {
  VideoWindowPlacement p;
  if (policy == kOriginalSize) {
    // An unknown video size gives the default placement.
    if (videoWidth == 0 || videoHeight == 0) return p;
    // The owner is checked first because the unsigned subtraction would wrap when the owner is
    // smaller. For 800 - 352 this gives 224.
    p.x = ownerWidth < videoWidth ? 0 : static_cast<int>((ownerWidth - videoWidth) / 2);
    p.y = ownerHeight < videoHeight ? 0 : static_cast<int>((ownerHeight - videoHeight) / 2);
    p.width = videoWidth;
    p.height = videoHeight;
    return p;
  }
  if (policy != kFitToWindow) return p;
  if (!keepAspect) {
    p.width = ownerWidth;
    p.height = ownerHeight;
    return p;
  }
  if (videoHeight == 0 || ownerHeight == 0) return p;
  const double aspect = static_cast<double>(videoWidth) / videoHeight;
  // Equal aspects take this full-height branch. An owner of 320 x 240 with a video of 640 x 480
  // gives 320 x 240.
  if (static_cast<double>(ownerWidth) / ownerHeight >= aspect) {
    p.height = ownerHeight;
    // trunc rounds down. For 600 * (352/288) the width is 733, and x is (800 - 733) / 2 = 33.
    p.width = static_cast<unsigned>(std::trunc(ownerHeight * aspect));
    p.x = static_cast<int>((ownerWidth - p.width) / 2);
  } else {
    p.width = ownerWidth;
    p.height = static_cast<unsigned>(std::trunc(ownerWidth / aspect));
    p.y = static_cast<int>((ownerHeight - p.height) / 2);
  }
  return p;
}

}  // namespace engines
