// Reading the picture file (well-formed pictures of every depth, malformed
// headers, files that are not regular) and placing it in a frame.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "bmp_builder.h"
#include "picture_file.h"
#include "picture_frame.h"
#include "IvzStillPicture.h"

namespace {

namespace fs = std::filesystem;
using platform::text::Bitmap;
using platform::text::Colour;
using namespace bmp_builder;

class PictureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the directory's name keeps two test processes running at once from sharing
    // or deleting each other's files.
    _dir = fs::temp_directory_path() / ("stillpicture_test_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  // Writes the bytes under `name` in the test directory and returns the full path, ready to hand
  // to readPictureFile.
  fs::path put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    write(_dir / name, bytes);
    return _dir / name;
  }
  fs::path _dir;
};

constexpr Colour kRed{255, 0, 0}, kBlue{0, 0, 255};

// 2 x 2 pictures whose top-left pixel is red and the rest blue, in each depth.
struct GoodCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
};

// Each 24-bit row of two pixels is 6 bytes padded to 8, so 16 bytes hold both rows; 8-bit rows are
// 2 index bytes padded to 4; in the 4-bit case 0x10 puts index 1 (red) in the first pixel's high
// nibble, and in the 1-bit case 0x80 sets the first pixel's bit.
std::vector<GoodCase> goodCases() {
  const std::vector<std::uint8_t> palette = {255, 0, 0, 0, 0, 0, 255, 0};  // 0 blue, 1 red (B, G, R, 0)
  return {
      // Rows bottom-up: bottom row blue blue; top row red blue.
      {"24-bit bottom-up", file(2, 2, 24, {}, {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0})},
      {"24-bit top-down", file(2, -2, 24, {}, {0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0})},
      {"32-bit", file(2, 2, 32, {}, {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0})},
      {"8-bit", file(2, 2, 8, palette, {0, 0, 0, 0, 1, 0, 0, 0})},
      {"4-bit", file(2, 2, 4, palette, {0x00, 0, 0, 0, 0x10, 0, 0, 0})},
      {"1-bit", file(2, 2, 1, palette, {0x00, 0, 0, 0, 0x80, 0, 0, 0})},
  };
}

TEST_F(PictureFileTest, ReadsEveryDepthAndBothRowOrders) {
  for (const GoodCase& c : goodCases()) {
    std::string error;
    const auto picture = readPictureFile(put("good.bmp", c.bytes).string(), &error);
    // ASSERT ends the whole loop at the first failing depth and prints the reader's error text
    // with it.
    ASSERT_TRUE(picture) << c.what << ": " << error;
    EXPECT_EQ(picture->width(), 2) << c.what;
    EXPECT_EQ(picture->height(), 2) << c.what;
    // Row 0 is the top row, so red here in both the bottom-up and the top-down case shows each row
    // order is turned the same way.
    EXPECT_EQ(picture->pixel(0, 0), kRed) << c.what;
    EXPECT_EQ(picture->pixel(1, 0), kBlue) << c.what;
    EXPECT_EQ(picture->pixel(0, 1), kBlue) << c.what;
  }
}

TEST_F(PictureFileTest, RefusesMalformedFilesWithAReason) {
  // Sixteen bytes are exactly the pixel data of a valid 2 x 2 24-bit picture, so each case below
  // is wrong only in the way its name says.
  const std::vector<std::uint8_t> pixels(16, 0);
  std::vector<std::uint8_t> badMagic = file(2, 2, 24, {}, pixels);
  badMagic[0] = 'X';
  std::vector<std::uint8_t> offsetPastEnd = file(2, 2, 24, {}, pixels);
  // Bytes 10 and 11 are the low half of the little-endian pixel-data offset in the 14-byte file
  // header; 0xFFFF points far past the file's end.
  offsetPastEnd[10] = 0xFF;
  offsetPastEnd[11] = 0xFF;
  std::vector<std::uint8_t> truncatedPixels = file(2, 2, 24, {}, pixels);
  truncatedPixels.resize(truncatedPixels.size() - 5);
  struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty file", {}},
      {"only the file header", std::vector<std::uint8_t>(badMagic.begin(), badMagic.begin() + 14)},
      {"wrong magic", badMagic},
      {"pixel offset past the end", offsetPastEnd},
      {"pixels cut short", truncatedPixels},
      {"zero width", file(0, 2, 24, {}, pixels)},
      {"huge height", file(2, 0x7FFFFFFF, 24, {}, pixels)},
      {"16-bit", file(2, 2, 16, {}, pixels)},
      {"run-length compressed", file(2, 2, 8, {0, 0, 0, 0}, pixels, 1)},
      {"palette index table missing", file(2, 2, 8, {}, pixels)},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(readPictureFile(put("bad.bmp", c.bytes).string(), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST_F(PictureFileTest, OpensOnlyRegularFiles) {
  const fs::path fifo = _dir / "pipe.bmp";
  // Opening a named pipe with no writer for reading would wait in a plain blocking open, so each
  // path is read on its own thread under a time limit.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo.string(), _dir.string(), std::string("/dev/zero"), (_dir / "none.bmp").string(),
                                 std::string()}) {
    // A pipe without a writer must not block the reader.
    auto result = std::async(std::launch::async, [path] {
      std::string error;
      const bool read = readPictureFile(path, &error).has_value();
      return std::make_pair(read, error);
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << path;
    const auto [read, error] = result.get();
    EXPECT_FALSE(read) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
  // A link to a regular file is read.
  const fs::path target = put("target.bmp", goodCases()[0].bytes);
  fs::create_symlink(target, _dir / "link.bmp");
  EXPECT_TRUE(readPictureFile((_dir / "link.bmp").string(), nullptr));
}

// A 2 x 1 picture: red on the left, blue on the right, into a 4 x 4 frame.
TEST(PictureFrame, PlacesThePictureAsEachModeSays) {
  Bitmap picture(2, 1);
  picture.setPixel(0, 0, kRed);
  picture.setPixel(1, 0, kBlue);
  constexpr Colour B{0, 0, 0}, r = kRed, b = kBlue;
  struct {
    int mode;
    Colour rows[4][4];
  } cases[] = {
      {StillPictureStretch, {{r, r, b, b}, {r, r, b, b}, {r, r, b, b}, {r, r, b, b}}},
      {StillPictureCentre, {{B, B, B, B}, {B, r, b, B}, {B, B, B, B}, {B, B, B, B}}},
      {StillPictureFill, {{r, r, b, b}, {r, r, b, b}, {r, r, b, b}, {r, r, b, b}}},
      {StillPictureFit, {{B, B, B, B}, {r, r, b, b}, {r, r, b, b}, {B, B, B, B}}},
      {7, {{B, B, B, B}, {r, r, b, b}, {r, r, b, b}, {B, B, B, B}}},  // unknown modes fit
  };
  // The rows follow from the scales: Fit takes min(4/2, 4/1) = 2, giving 4 x 2 centred from row 1;
  // Fill takes the max, 4, giving 8 x 4 whose middle four columns read r r b b; Centre puts the
  // unscaled 2 x 1 at (1, 1).
  for (const auto& c : cases) {
    // Filling with a colour no case expects makes any pixel placePicture leaves untouched fail the
    // check, so every mode must write every pixel, the black border included.
    Bitmap frame(4, 4);
    frame.fill({1, 2, 3});
    placePicture(picture, frame.view(), c.mode);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.pixel(x, y), c.rows[y][x]) << "mode " << c.mode << " at " << x << "," << y;
  }
  // A wide picture filling a square frame: the middle of the picture shows.
  Bitmap wide(8, 2);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 2; ++y) wide.setPixel(x, y, x < 2 || x >= 6 ? kRed : kBlue);
  Bitmap frame(4, 4);
  // Fill scales 8 x 2 by max(4/8, 4/2) = 2 to 16 x 4 and keeps columns 6 to 9, which come from
  // picture columns 3 and 4, both blue.
  placePicture(wide, frame.view(), StillPictureFill);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.pixel(x, 2), kBlue) << x;
  // No picture: grey.
  placePicture(Bitmap(), frame.view(), StillPictureFit);
  EXPECT_EQ(frame.pixel(3, 3), (Colour{0x80, 0x80, 0x80}));
}

TEST(PictureFrame, NoiseStaysWithinItsAmplitude) {
  Bitmap frame(16, 16);
  frame.fill({0, 128, 255});
  std::uint32_t seed = 1;
  addNoise(frame.view(), 12, seed);
  bool changed = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const Colour c = frame.pixel(x, y);
      // Red starts at 0 and blue at 255, so these bounds also show the noise is clamped at the
      // ends of the byte range instead of wrapping.
      EXPECT_LE(c.red, 12);
      EXPECT_NEAR(c.green, 128, 12);
      EXPECT_GE(c.blue, 243);
      changed = changed || c.green != 128;
    }
  // At least one pixel must change, so noise of amplitude 12 cannot be skipped unnoticed.
  EXPECT_TRUE(changed);
}

}  // namespace
