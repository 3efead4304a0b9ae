/*
 * Scales the still picture into a frame by nearest neighbour and lays noise over frames. place
 * works out, in 64-bit arithmetic, the rectangle the picture covers for a mode, and that rectangle
 * may reach outside the frame. placePicture walks the frame's rows from the top and maps each row
 * and column inside that rectangle back to a source pixel, painting black everywhere else.
 * addNoise then perturbs every byte with an xorshift generator whose seed the caller keeps, so
 * successive frames get different noise.
 */
#include "picture_frame.h"

#include <algorithm>
#include <cstring>

#include "IvzStillPicture.h"

using platform::text::Bitmap;
using platform::text::BitmapView;

namespace {

struct Placement {
  // Where the picture lands in the frame (may reach outside it).
  std::int64_t left, top, width, height;
};

// Example, a 640x480 picture in a 320x180 frame: 640*180 = 115200 is not above 320*480 = 153600,
// so it is not wider. Fit takes the else branch: h = 180, w = 640*180/480 = 240, left = 40,
// leaving borders of 40 on each side. Fill sets w = 320 and h = 240, so top = -30 and the overhang
// is cut.
Placement place(int pw, int ph, int fw, int fh, int mode) {
  switch (mode) {
    case StillPictureStretch:
      return {0, 0, fw, fh};
    case StillPictureCentre:
      return {(fw - pw) / 2, (fh - ph) / 2, pw, ph};
    case StillPictureFill:
    // Any mode other than the three named ones falls through to here and is placed as fit.
    default: {
      // Compare pw/ph with fw/fh without division.
      const bool wider = std::int64_t{pw} * fh > std::int64_t{fw} * ph;
      const bool cover = mode == StillPictureFill;
      std::int64_t w, h;
      if (wider != cover) {  // fit: width bound; fill: height bound
        w = fw;
        // The floor of 1 stops an extreme aspect ratio from giving a zero extent, which the
        // divisions by p.height and p.width in placePicture would hit.
        h = std::max<std::int64_t>(1, std::int64_t{ph} * fw / pw);
      } else {
        h = fh;
        w = std::max<std::int64_t>(1, std::int64_t{pw} * fh / ph);
      }
      return {(fw - w) / 2, (fh - h) / 2, w, h};
    }
  }
}

}  // namespace

void placePicture(const Bitmap& picture, const BitmapView& frame, int mode) {
  if (picture.empty()) {
    // Every RGB byte is set to 0x80, giving grey; a row is width*3 bytes.
    for (int y = 0; y < frame.height; ++y) std::memset(frame.rowFromTop(y), 0x80, std::size_t(frame.width) * 3);
    return;
  }
  const Placement p = place(picture.width(), picture.height(), frame.width, frame.height, mode);
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t* out = frame.rowFromTop(y);
    const std::int64_t py = y - p.top;
    if (py < 0 || py >= p.height) {
      std::memset(out, 0, std::size_t(frame.width) * 3);
      continue;
    }
    // Because 0 <= py < p.height, srcY stays within 0..height-1.
    const int srcY = static_cast<int>(py * picture.height() / p.height);
    // Picture rows are stored bottom-up, so frame row srcY from the top reads data row
    // height-1-srcY.
    const std::uint8_t* src = picture.data() + std::size_t(picture.height() - 1 - srcY) * picture.stride();
    for (int x = 0; x < frame.width; ++x) {
      const std::int64_t px = x - p.left;
      std::uint8_t* o = out + 3 * x;
      if (px < 0 || px >= p.width) {
        o[0] = o[1] = o[2] = 0;
        continue;
      }
      // Columns scale the same way: px < p.width keeps the index below picture.width().
      const std::uint8_t* s = src + 3 * (px * picture.width() / p.width);
      o[0] = s[0];
      o[1] = s[1];
      o[2] = s[2];
    }
  }
}

void addNoise(const BitmapView& frame, int amplitude, std::uint32_t& seed) {
  if (amplitude <= 0) return;
  // span 2a+1 gives deltas from -a to +a; with amplitude 12 there are 25 values.
  const int span = 2 * amplitude + 1;
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t* row = frame.rowFromTop(y);
    for (int x = 0; x < frame.width * 3; ++x) {
      // One xorshift step per byte, so the seed advances width*3*height times per call.
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      const int delta = static_cast<int>(seed % static_cast<std::uint32_t>(span)) - amplitude;
      row[x] = static_cast<std::uint8_t>(std::clamp(row[x] + delta, 0, 255));
    }
  }
}
