// The file demuxer: only local regular files open; a clip written by the
// test comes back stream by stream with its packets and times.
#include "file_demuxer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ff_handles.h"
#include "test_clip.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/mem.h>
}

namespace platform::sysfilters {
namespace {

// Each test works in its own folder under the temporary directory, named by the process id so that
// concurrent test processes do not collide; TearDown deletes the folder and everything in it.
class FileDemuxerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("vz_demux_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(FileDemuxerTest, RefusesWhatIsNotALocalRegularFile) {
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    MediaFile::Error error;
  };
  // A URL, a "file:" prefix, a missing path and the empty path all give NotFound; a directory, a
  // FIFO and a device node exist but give NotRegularFile.
  const Case cases[] = {
      {"http://198.18.0.1/clip.avi", MediaFile::Error::NotFound},
      {"file:" + (dir / "x.avi").string(), MediaFile::Error::NotFound},
      {(dir / "missing.avi").string(), MediaFile::Error::NotFound},
      {dir.string(), MediaFile::Error::NotRegularFile},
      {fifo, MediaFile::Error::NotRegularFile},
      {"/dev/null", MediaFile::Error::NotRegularFile},
      {"", MediaFile::Error::NotFound},
  };
  for (const Case& c : cases) {
    // The error starts as None, so a case that returns null without reporting a reason fails its
    // expectation.
    MediaFile::Error error = MediaFile::Error::None;
    EXPECT_EQ(MediaFile::openLocal(c.path, &error), nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

TEST_F(FileDemuxerTest, AFileOfNoKnownFormatHasNoStreams) {
  const std::string path = (dir / "text.avi").string();
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The file holds playlist text under a .avi name, so the name alone does not make it open.
  fputs("#EXTM3U\n#EXTINF:1,\nhttp://198.18.0.1/a.ts\n", f);
  fclose(f);
  FileDemuxer demuxer;
  // The file is a regular local file; the refusal expected here comes from the demuxer's open, not
  // from openLocal.
  EXPECT_FALSE(demuxer.open(MediaFile::openLocal(path)));
}

TEST_F(FileDemuxerTest, ClipComesBackStreamByStream) {
  const std::string path = (dir / "clip.avi").string();
  ASSERT_TRUE(testing::writeClip(path, {}));
  auto file = MediaFile::openLocal(path);
  ASSERT_NE(file, nullptr);
  // Both demuxers share one MediaFile, and each reads its own stream to the end, so their read
  // positions must not disturb each other.
  FileDemuxer video, audio;  // two readers of one file
  ASSERT_TRUE(video.open(file));
  ASSERT_TRUE(audio.open(file));
  ASSERT_EQ(video.streams().size(), 2u);
  const StreamInfo& v = video.streams()[0];
  const StreamInfo& a = video.streams()[1];
  EXPECT_EQ(v.kind, CodecKind::Video);
  EXPECT_EQ(v.codecId, AV_CODEC_ID_MJPEG);
  EXPECT_EQ(v.width, 320);
  EXPECT_EQ(v.height, 240);
  EXPECT_EQ(v.frameDuration, 400'000);
  EXPECT_EQ(a.kind, CodecKind::Audio);
  EXPECT_EQ(a.codecId, AV_CODEC_ID_PCM_S16LE);
  EXPECT_EQ(a.sampleRate, 44100);
  EXPECT_EQ(a.channels, 2);

  DemuxedPacket p;
  int frames = 0;
  std::int64_t lastStart = -1;
  while (video.read(v.index, p)) {
    // The packets arrive 400'000 apart from 0, so the 25 frames cover 25 × 400'000 = 10'000'000
    // time units.
    EXPECT_EQ(p.start, frames * 400'000LL);
    lastStart = p.start;
    ++frames;
  }
  EXPECT_EQ(frames, 25);
  EXPECT_EQ(lastStart, 24 * 400'000LL);
  std::size_t bytes = 0;
  while (audio.read(a.index, p)) bytes += p.size;
  // One second of 16-bit stereo at 44100 Hz is 44100 samples × 2 channels × 2 bytes = 176'400
  // bytes.
  EXPECT_EQ(bytes, 44100u * 4);
  // After reaching the end, rewind must bring the demuxer back to the first packet, at time 0.
  ASSERT_TRUE(video.rewind());
  ASSERT_TRUE(video.read(v.index, p));
  EXPECT_EQ(p.start, 0);
}

// A stream is offered only when the type its pin would offer can be read
// again: one set of limits for the splitter and the type readers.
TEST_F(FileDemuxerTest, StreamsBeyondWhatTypesAllowAreNotOffered) {
  // picture() builds a one-frame clip with no sound; sound() builds a wav clip with no picture
  // that lasts 0.01 s, which keeps the files small.
  auto picture = [](int width) {
    testing::ClipSpec spec;
    spec.width = width;
    spec.height = 16;
    spec.frames = 1;
    spec.audioEncoder = "";
    return spec;
  };
  auto sound = [](int rate) {
    testing::ClipSpec spec;
    spec.container = "wav";
    spec.videoEncoder = "";
    spec.sampleRate = rate;
    spec.seconds = 0.01;
    return spec;
  };
  const struct {
    const char* what;
    testing::ClipSpec spec;
    bool offered;
  } rows[] = {
      {"widest picture", picture(kMaxPictureSide), true},
      {"9000 pixels wide", picture(kMaxPictureSide + 808), false},
      {"fastest sound", sound(kMaxSampleRate), true},
      {"one sample a second faster", sound(kMaxSampleRate + 1), false},
  };
  for (const auto& row : rows) {
    const std::string path = (dir / (std::string(row.what) + "." + row.spec.container)).string();
    ASSERT_TRUE(testing::writeClip(path, row.spec)) << row.what;
    FileDemuxer demuxer;
    EXPECT_EQ(demuxer.open(MediaFile::openLocal(path)), row.offered) << row.what;
  }
}

// A 5 KB file whose header claims a sample table of 1 GiB: FFmpeg refuses the
// allocation instead of making it, and the file does not open.
TEST_F(FileDemuxerTest, HeaderClaimingHugeTablesAllocatesNothingOfIt) {
  FileDemuxer demuxer;
  EXPECT_FALSE(demuxer.open(MediaFile::openLocal(VZ_TEST_DATA_DIR "/huge_sample_table.mov")));
  // An av_malloc of one byte over kMaxFfmpegAllocation must fail, so this process has FFmpeg's
  // allocation cap in force. A square picture of kMaxPictureSide at 3 bytes a pixel must still
  // allocate, which keeps the cap above the largest picture the limits allow.
  void* block = av_malloc(kMaxFfmpegAllocation + 1);
  EXPECT_EQ(block, nullptr);
  av_free(block);
  block = av_malloc(std::size_t{kMaxPictureSide} * kMaxPictureSide * 3);  // the largest picture still fits
  EXPECT_NE(block, nullptr);
  av_free(block);
}

}  // namespace
}  // namespace platform::sysfilters
