// The still picture filter: its settings, the picture it shows and its
// frames in a graph.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bmp_builder.h"
#include "bmp_file.h"
#include "memory_stream.h"
#include "source_run.h"
#include "still_picture_filter.h"

namespace {

namespace fs = std::filesystem;
using namespace ownvideo_testing;
using platform::com::MemoryStream;
using platform::text::Bitmap;
using platform::text::Colour;

// Each test gets a fresh filter, owned through adopt, and a directory named by process id that
// TearDown deletes with the pictures written into it.
class StillPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() / ("stillpicture_filter_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
    HRESULT hr = S_OK;
    _filter = adopt(new CStillPictureFilter(&hr));
    ASSERT_EQ(hr, S_OK);
  }
  void TearDown() override { fs::remove_all(_dir); }

  // A picture of `width` x `height` in one colour, written as a BMP file.
  std::string picture(const char* name, int width, int height, Colour c) {
    Bitmap b(width, height);
    b.fill(c);
    EXPECT_TRUE(platform::text::writeBmp(_dir / name, b));
    return (_dir / name).string();
  }
  // Copies the filter's stored name into a buffer of the interface's size and returns it as a
  // string.
  std::string filename() {
    char name[IvzStillPicture::kFilenameBufferSize];
    _filter->getFilename(name);
    return name;
  }

  fs::path _dir;
  ComPtr<CStillPictureFilter> _filter;
};

TEST_F(StillPictureTest, GettersAnswerWhatTheSettersStored) {
  // Values out of range, such as -1 and 99, must come back unchanged, showing the setters store
  // what they are given.
  for (int v : {0, 16, 3, -1, 99}) {
    // -7 starts `got` at a value no case sets, so a getter that wrote nothing would fail.
    int got = -7;
    _filter->setOutputVideoResolution(v);
    _filter->getOutputVideoResolution(&got);
    EXPECT_EQ(got, v);
    _filter->setOutputMode(v);
    _filter->getOutputMode(&got);
    EXPECT_EQ(got, v);
    _filter->setFrameRate(v);
    _filter->getFrameRate(&got);
    EXPECT_EQ(got, v);
  }
  for (bool on : {true, false}) {
    bool got = !on;
    _filter->setNoiseOn(on);
    _filter->getNoiseOn(&got);
    EXPECT_EQ(got, on);
  }
  const std::string good = picture("good.bmp", 4, 4, {1, 2, 3});
  EXPECT_EQ(_filter->setFilename(good.c_str()), S_OK);
  EXPECT_EQ(filename(), good);
  // A null name is accepted and clears the stored name.
  EXPECT_EQ(_filter->setFilename(nullptr), S_OK);
  EXPECT_EQ(filename(), "");
  const std::string longName(3000, 'n');
  _filter->setFilename(longName.c_str());
  // A 3000-character name is cut to its first 2047 characters rather than refused.
  EXPECT_EQ(filename(), std::string(2047, 'n'));
}

TEST_F(StillPictureTest, AMalformedPictureIsRefusedAndItsNameKept) {
  const fs::path bad = _dir / "bad.bmp";
  bmp_builder::write(bad, {'B', 'M', 1, 2, 3});
  // The truncated file is refused with E_FAIL, yet its name stays stored, so the settings still
  // show what was chosen.
  EXPECT_EQ(_filter->setFilename(bad.c_str()), E_FAIL);
  EXPECT_EQ(filename(), bad.string());
  EXPECT_EQ(_filter->setFilename(_dir.c_str()), E_FAIL);  // a directory
  _filter->setOutputVideoResolution(0);                    // 128 x 96
  const SourceRun run = runSource(_filter.get(), 1);
  ASSERT_EQ(run.lastFrame.size(), 128u * 96u * 3u);
  EXPECT_EQ(run.lastFrame[0], 0x80);  // grey without a picture
}

TEST_F(StillPictureTest, MakesFramesOfThePictureAtTheSetSizeAndRate) {
  ASSERT_EQ(_filter->setFilename(picture("red.bmp", 40, 30, {200, 10, 20}).c_str()), S_OK);
  _filter->setOutputVideoResolution(1);  // 176 x 144
  _filter->setOutputMode(StillPictureStretch);
  _filter->setFrameRate(25);
  const SourceRun run = runSource(_filter.get(), 3);
  EXPECT_EQ(run.width, 176);
  EXPECT_EQ(run.height, 144);
  ASSERT_EQ(run.lastFrame.size(), 176u * 144u * 3u);
  // Frames are 3 bytes a pixel in blue, green, red order, so byte 0 is the picture's blue 20 and
  // byte 2 its red 200.
  EXPECT_EQ(run.lastFrame[0], 20);  // B, G, R
  EXPECT_EQ(run.lastFrame[2], 200);
  ASSERT_GE(run.samples.size(), 3u);
  // At 25 frames a second each sample spans 10,000,000 / 25 = 400,000 units of 100 ns.
  for (const auto& s : run.samples) EXPECT_EQ(s.stop - s.start, 400000);

  // Through: the picture's own size.
  _filter->setOutputVideoResolution(kVideoResolutionThrough);
  const SourceRun own = runSource(_filter.get(), 1);
  EXPECT_EQ(own.width, 40);
  EXPECT_EQ(own.height, 30);
}

TEST_F(StillPictureTest, NoiseMakesEachFrameDiffer) {
  ASSERT_EQ(_filter->setFilename(picture("flat.bmp", 8, 8, {100, 100, 100}).c_str()), S_OK);
  _filter->setOutputVideoResolution(3);
  _filter->setFrameRate(60);
  _filter->setNoiseOn(true);
  const SourceRun first = runSource(_filter.get(), 1);
  const SourceRun second = runSource(_filter.get(), 1);
  ASSERT_EQ(first.lastFrame.size(), second.lastFrame.size());
  // The same flat picture at the same settings gives two different frames only because noise is
  // on.
  EXPECT_NE(first.lastFrame, second.lastFrame);
}

TEST_F(StillPictureTest, SettingsSurviveSaving) {
  const std::string name = picture("saved.bmp", 4, 4, {1, 2, 3});
  _filter->setFilename(name.c_str());
  _filter->setOutputVideoResolution(4);
  _filter->setOutputMode(3);
  _filter->setFrameRate(15);
  _filter->setNoiseOn(true);
  auto stream = memoryStream();
  // TRUE asks Save to clear the dirty flag; the stream then holds 24 bytes ahead of the filter's
  // own saved fields.
  ASSERT_EQ(_filter->Save(stream.get(), TRUE), S_OK);
  EXPECT_EQ(stream->bytes().size(), 24u + CStillPictureFilter::kSavedFieldsSize);
  HRESULT hr = S_OK;
  auto copy = adopt(new CStillPictureFilter(&hr));
  auto in = memoryStream(stream->bytes());
  // A second, fresh filter loading those bytes must answer every setting the first was given, the
  // name included.
  ASSERT_EQ(copy->Load(in.get()), S_OK);
  int v = 0;
  bool noise = false;
  copy->getOutputVideoResolution(&v);
  EXPECT_EQ(v, 4);
  copy->getOutputMode(&v);
  EXPECT_EQ(v, 3);
  copy->getFrameRate(&v);
  EXPECT_EQ(v, 15);
  copy->getNoiseOn(&noise);
  EXPECT_TRUE(noise);
  char saved[IvzStillPicture::kFilenameBufferSize];
  copy->getFilename(saved);
  EXPECT_EQ(saved, name);
}

}  // namespace
