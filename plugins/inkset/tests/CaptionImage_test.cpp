// The caption image: rendered white on a black outline over the key colour,
// aligned and wrapped inside its width, in ASCII and Japanese, and copied
// onto frames without its key pixels, clipped to the frame.
#include "CaptionImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::text::Bitmap;
using platform::text::Colour;

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};

// Where the white face of the text lies in the image (rows from the top).
struct Face {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, pixels = 0, black = 0;
};

Face faceOf(const Bitmap& b) {
  Face f;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const Colour c = b.pixel(x, y);
      if (c == kBlack) ++f.black;
      if (c != kWhite) continue;
      ++f.pixels;
      f.left = std::min(f.left, x);
      f.right = std::max(f.right, x);
      f.top = std::min(f.top, y);
      f.bottom = std::max(f.bottom, y);
    }
  return f;
}

struct AlignCase {
  const char* text;
  int alignment;
  const char* what;
};

TEST(CaptionImage, DrawsAlignedCaptionsInAsciiAndJapanese) {
  const AlignCase cases[] = {
      {"Hello caption", 0, "ASCII, left"},   {"Hello caption", 1, "ASCII, centred"},
      {"Hello caption", 2, "ASCII, right"},  {"日本語のキャプション", 0, "Japanese, left"},
      {"日本語のキャプション", 1, "Japanese, centred"}, {"日本語のキャプション", 2, "Japanese, right"},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.what);
    CaptionImage image(16, c.alignment);
    image.setSize(320, 18);
    image.setText(c.text);
    const Bitmap& b = image.pixels();
    ASSERT_EQ(b.width(), 320);
    const Face f = faceOf(b);
    ASSERT_GT(f.pixels, 40);
    EXPECT_GT(f.black, f.pixels / 2);  // the outline
    EXPECT_GT(f.right - f.left, 60);   // a whole line, not one box
    const int leftGap = f.left, rightGap = 319 - f.right;
    switch (c.alignment) {
      case 0: EXPECT_LE(leftGap, 4); break;
      case 1: EXPECT_NEAR(leftGap, rightGap, 4); break;
      default: EXPECT_LE(rightGap, 4); break;
    }
  }
}

TEST(CaptionImage, WrapsLongCaptionsInsideItsWidth) {
  CaptionImage image(16, 0);
  image.setSize(90, 80);
  image.setText("one two three four five six");
  const Face f = faceOf(image.pixels());
  EXPECT_LE(f.right, 89);
  EXPECT_GT(f.bottom, 20);  // a second line below the first
}

TEST(CaptionImage, RendersOnlyOnChangesAndNothingWithoutText) {
  CaptionImage image(16, 1);
  const int initial = image.renderCount();
  image.setText("abc");
  image.setText("abc");
  EXPECT_EQ(image.renderCount(), initial + 1);
  image.setPosition(5, 5);
  EXPECT_EQ(image.renderCount(), initial + 1);
  image.setText("");
  EXPECT_TRUE(image.pixels().empty());
  std::vector<std::uint8_t> frame(40 * 30 * 3, 7);
  image.setFrameSize(40, 30);
  image.draw(frame.data(), frame.size());
  EXPECT_EQ(frame, std::vector<std::uint8_t>(40 * 30 * 3, 7));
}

// A frame of grey (its rows padded to 4 bytes as a DIB's when `dib`); the
// image drawn at (x, y); only non-key image pixels change it, never the padding.
void expectKeyBlit(int frameW, int frameH, int imageW, int imageH, int x, int y, bool dib = false) {
  SCOPED_TRACE(testing::Message() << frameW << "x" << frameH << " image " << imageW << "x" << imageH << " at " << x
                                  << "," << y << (dib ? ", rows padded" : ""));
  CaptionImage image(16, 0);
  image.setSize(imageW, imageH);
  image.setText("WM");
  const std::size_t stride = dib ? static_cast<std::size_t>((frameW * 3 + 3) / 4 * 4) : 0;
  const std::size_t rowStep = dib ? stride : static_cast<std::size_t>(frameW) * 3;
  image.setFrameSize(frameW, frameH, stride);
  image.setPosition(x, y);
  std::vector<std::uint8_t> frame(rowStep * static_cast<std::size_t>(frameH), 0x80);
  for (std::size_t r = 0; r < static_cast<std::size_t>(frameH); ++r)
    for (std::size_t b = static_cast<std::size_t>(frameW) * 3; b < rowStep; ++b) frame[r * rowStep + b] = 0x5A;
  image.draw(frame.data(), frame.size());
  const Bitmap& b = image.pixels();
  int copied = 0;
  for (int row = 0; row < frameH; ++row) {  // from the top
    const std::size_t start = static_cast<std::size_t>(frameH - 1 - row) * rowStep;
    for (std::size_t k = static_cast<std::size_t>(frameW) * 3; k < rowStep; ++k)
      ASSERT_EQ(frame[start + k], 0x5A) << "padding of row " << row;
    for (int col = 0; col < frameW; ++col) {
      const std::uint8_t* p = &frame[start + static_cast<std::size_t>(col) * 3];
      const Colour got{p[2], p[1], p[0]};
      const int ix = col - x, iy = row - y;
      const bool inside = ix >= 0 && ix < imageW && iy >= 0 && iy < imageH;
      const Colour want = inside && b.pixel(ix, iy) != CaptionImage::kKey ? b.pixel(ix, iy) : Colour{0x80, 0x80, 0x80};
      ASSERT_EQ(got, want) << "frame (" << col << ", " << row << ")";
      copied += got != Colour{0x80, 0x80, 0x80};
    }
  }
  EXPECT_GT(copied, 0);
}

TEST(CaptionImage, CopiesOnlyNonKeyPixelsClippedToTheFrame) {
  expectKeyBlit(64, 40, 64, 18, 0, 22);    // the filter's place: the bottom rows
  expectKeyBlit(41, 30, 41, 18, 0, 12);    // rows of the image padded to 4 bytes
  expectKeyBlit(40, 12, 40, 18, 0, -6);    // taller than the frame: its top rows cut
  expectKeyBlit(40, 30, 30, 18, -10, 20);  // left and bottom cut
  expectKeyBlit(40, 30, 30, 18, 25, 0);    // right cut
  expectKeyBlit(41, 30, 41, 18, 0, 12, true);  // rows of the frame padded too
  expectKeyBlit(43, 30, 30, 18, 20, 5, true);  // and cut on the right
}

TEST(CaptionImage, LeavesShortFramesAlone) {
  CaptionImage image(16, 0);
  image.setSize(40, 18);
  image.setText("WM");
  image.setFrameSize(40, 30);
  image.setPosition(0, 12);
  std::vector<std::uint8_t> frame(40 * 30 * 3 - 1, 0x80);
  image.draw(frame.data(), frame.size());
  EXPECT_EQ(frame, std::vector<std::uint8_t>(40 * 30 * 3 - 1, 0x80));
}

}  // namespace
