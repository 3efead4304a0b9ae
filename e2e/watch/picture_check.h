// Judges what a window shows of the stamp camera's picture (stamp_code.h):
// grey rising from 64 at its left to 192 at its right, the stamp's band
// across its top and a blue square, a quarter of its height on each side,
// in its lower half. The picture is found by its grey ramp (the band need
// not read: small pictures blur it), and its box, the ramp's place and the
// square's shape are held against the source's size: a picture shown at
// another size, stretched, sheared or cut fails, and says how. Coding and
// scaling may move a grey by a few levels, and a sixth of the samples (a
// blended view's base, coded small and scaled up) by more.
#pragma once

#include <string>

#include "window_watch.h"

namespace watch {

struct PictureCheck {
  int x = 0, y = 0, width = 0, height = 0;  // the picture's box in the window; 0 x 0 when none was found
  double squareAspect = 0;                   // the blue square's width over its height; 0 when none shows
  int misplaced = 0, sampled = 0;            // grey samples out of their place, of those looked at
  std::string fault;                         // empty when the source's picture shows whole at its size and shape
};

// Looks for the picture of a `sourceWidth` x `sourceHeight` source in what a window shows.
PictureCheck checkPicture(const Pixels& shown, int sourceWidth, int sourceHeight);

}  // namespace watch
