// Where an engine's video window goes inside its owner window, by the
// engine's video window policy (VideoWindowPolicyEnum: 0 FitToWindow,
// 1 OriginalSize).
#pragma once

namespace engines {

struct VideoWindowPlacement {
  int x = 0;
  int y = 0;
  unsigned width = 1;
  unsigned height = 1;
  friend bool operator==(const VideoWindowPlacement&, const VideoWindowPlacement&) = default;
};

// An owner of W x H and a video of vw x vh (0 while unknown). FitToWindow
// fills the owner, keeping the video's aspect when asked (centred, halves
// rounded down); OriginalSize centres the video at its own size (at 0 on an
// axis where the owner is smaller). 1 x 1 at (0, 0) where nothing fits and
// for any other policy.
VideoWindowPlacement placeVideoWindow(int policy, bool keepAspect, unsigned ownerWidth, unsigned ownerHeight,
                                      unsigned videoWidth, unsigned videoHeight);

}  // namespace engines
