// The pictures beside the binaries: well-formed BMP files of the sizes the
// engines expect; each pointer's top-left pixel is the transparent colour and
// the pixel at its origin (where the pointer points) is drawn.
#include <gtest/gtest.h>

#include <string>

#include "bmp_file.h"

namespace {

using platform::text::Colour;

struct Asset {
  const char* name;
  int width, height;
  int tipX, tipY;  // a drawn pixel at the pointer's origin; -1: none (still picture, hands)
};

TEST(Assets, PicturesBesideTheBinaries) {
  const Colour clear{255, 0, 255};
  const Asset assets[] = {
      {"pencil.bmp", 32, 32, 0, 31},  {"fountainpen.bmp", 32, 32, 5, 31}, {"brush.bmp", 32, 32, 0, 29},
      {"paa.bmp", 32, 32, -1, -1},    {"tyoki.bmp", 32, 32, -1, -1},      {"guu.bmp", 32, 32, -1, -1},
      {"stillpicture.bmp", 320, 240, -1, -1},
  };
  for (const Asset& a : assets) {
    SCOPED_TRACE(a.name);
    std::string error;
    const auto bitmap = platform::text::readBmp(std::string(VZ_ASSET_DIR) + "/" + a.name, &error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(bitmap->width(), a.width);
    EXPECT_EQ(bitmap->height(), a.height);
    if (a.width != 32) continue;
    EXPECT_EQ(bitmap->pixel(0, 0), clear);
    if (a.tipX >= 0) {
      EXPECT_NE(bitmap->pixel(a.tipX, a.tipY), clear);
    }
  }
}

}  // namespace
