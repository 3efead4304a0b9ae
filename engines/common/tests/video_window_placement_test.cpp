// The video window's place in its owner, by policy, aspect and the sizes known.
#include "video_window_placement.h"

#include <gtest/gtest.h>

namespace {

using engines::placeVideoWindow;
using engines::VideoWindowPlacement;

// One row: its label, the arguments in call order, and the placement expected.
struct Case {
  const char* what;
  int policy;
  bool keepAspect;
  unsigned ownerWidth, ownerHeight, videoWidth, videoHeight;
  VideoWindowPlacement expected;
};

// Rows worked through. 352/288 in an 800 x 600 owner gives height 600, width 733, x 33. 320 x 240
// in 400 x 600 gives width 400, height 300, y 150. OriginalSize centres 352 x 288 at (224, 156).
// The last row has x 0 because 600 < 640, and y (500 - 480) / 2 = 10.
const Case kCases[] = {
    {"fit, wider owner: full height, centred across", 0, true, 800, 600, 352, 288, {33, 0, 733, 600}},
    {"fit, taller owner: full width, centred down", 0, true, 400, 600, 320, 240, {0, 150, 400, 300}},
    {"fit, same aspect fills the owner", 0, true, 640, 480, 320, 240, {0, 0, 640, 480}},
    {"fit without aspect fills the owner", 0, false, 800, 600, 352, 288, {0, 0, 800, 600}},
    {"fit without aspect, video unknown: still fills", 0, false, 800, 600, 0, 0, {0, 0, 800, 600}},
    {"fit with aspect, video unknown", 0, true, 800, 600, 0, 0, {0, 0, 1, 1}},
    {"fit with aspect, owner of no height", 0, true, 800, 0, 352, 288, {0, 0, 1, 1}},
    {"original size, centred", 1, true, 800, 600, 352, 288, {224, 156, 352, 288}},
    {"original size, owner narrower than the video", 1, true, 300, 600, 352, 288, {0, 156, 352, 288}},
    {"original size, owner lower than the video", 1, true, 800, 200, 352, 288, {224, 0, 352, 288}},
    {"original size, video unknown", 1, true, 800, 600, 0, 288, {0, 0, 1, 1}},
    {"unknown policy", 2, true, 800, 600, 352, 288, {0, 0, 1, 1}},
    {"negative policy", -1, false, 800, 600, 352, 288, {0, 0, 1, 1}},
    {"fit, wide owner, 4:3 video", 0, true, 800, 400, 640, 480, {133, 0, 533, 400}},
    {"fit, same shape: ties fill the height", 0, true, 320, 240, 640, 480, {0, 0, 320, 240}},
    {"original size, narrower owner", 1, true, 600, 500, 640, 480, {0, 10, 640, 480}},
};

// Compares by the defaulted ==, and on a mismatch prints the row's label with the size and
// position actually returned.
TEST(VideoWindowPlacement, Table) {
  for (const Case& c : kCases) {
    const VideoWindowPlacement p =
        placeVideoWindow(c.policy, c.keepAspect, c.ownerWidth, c.ownerHeight, c.videoWidth, c.videoHeight);
    EXPECT_EQ(p, c.expected) << c.what << ": got " << p.width << "x" << p.height << " at " << p.x << "," << p.y;
  }
}

}  // namespace
