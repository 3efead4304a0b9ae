// Every conversion between pictures, DIBs and codec frames stays inside the
// buffers it is given, at every size the sender can send (its size table,
// sizes outside it, odd sizes) and with every codec: the DIBs sit between
// guard bytes (targets) or against an inaccessible page (sources), since
// libswscale and libavcodec run where the sanitizers do not look.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "codec_table.h"
#include "colour_converter.h"
#include "guarded_buffer.h"
#include "rgb_converter.h"
#include "test_clip.h"
#include "video_decoder.h"
#include "video_encoder.h"

namespace platform::sysfilters {

// The codec a case runs, by its encoder's name (found by argument-dependent lookup).
void PrintTo(const CodecEntry* entry, std::ostream* out) { *out << entry->encoderName; }

namespace {

using mediabase::testing::GuardedBuffer;

struct Size {
  int width, height;
};

// The sender's size table and the presets' one, then sizes a source kept
// ("Through") may have.
const Size kSizes[] = {
    {128, 96},  {176, 144},  {352, 288},   {160, 120},   {320, 240},  {360, 240},   {640, 480}, {720, 480},
    {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1280, 720}, {1920, 1080}, {852, 480}, {180, 120},
    {401, 299}, {1366, 768}, {1, 1},       {2, 2},       {3, 3},      {7, 5},       {33, 17},   {642, 481},
};

std::string sizeName(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Room for the largest picture at 4 bytes a pixel.
std::size_t largestPicture() {
  std::size_t bytes = 0;
  for (const Size& s : kSizes) bytes = std::max(bytes, static_cast<std::size_t>(s.width) * s.height * 4);
  return bytes;
}

// A source, readable only, that holds the pattern as a DIB of `size`.
void fillSourceDib(GuardedBuffer& source, const Size& size) {
  const auto dib = sysfilters::testing::patternDib(size.width, size.height, 0);
  source.resize(dib.size());
  std::memcpy(source.data(), dib.data(), dib.size());
  source.seal();
}

// Converts `frame` into `target` made a DIB of `size`: true when it
// converted and touched nothing outside.
::testing::AssertionResult convertsInside(RgbConverter& converter, const AVFrame& frame, const Size& size,
                                          GuardedBuffer& target) {
  target.resize(RgbConverter::dibSize(size.width, size.height));
  const bool ok = converter.toDib(frame, target.data(), target.size(), size.width, size.height);
  if (!target.intact())
    return ::testing::AssertionFailure() << av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format)) << " "
                                         << frame.width << "x" << frame.height << " to a DIB of " << sizeName(size)
                                         << ": " << target.touchedBefore() << " bytes before it and "
                                         << target.touchedAfter() << " after it changed";
  if (!ok) return ::testing::AssertionFailure() << "no conversion to " << sizeName(size);
  return ::testing::AssertionSuccess();
}

// Each encoder: the sender's pictures into its frames, and at a receiver
// each decoded picture into the DIB its decoder filter delivers: at the
// picture's own size, at the frame's (a stream that does not record the
// picture's), the DV decoder's half size too.
class EncoderSweep : public ::testing::TestWithParam<const CodecEntry*> {};

TEST_P(EncoderSweep, EveryPictureSizeStaysInsideItsBuffers) {
  const CodecEntry& entry = *GetParam();
  if (!hasEncoder(entry)) GTEST_SKIP() << "no encoder in this FFmpeg build";
  GuardedBuffer source(0, GuardedBuffer::Kind::Source, largestPicture());
  GuardedBuffer target(0, GuardedBuffer::Kind::Target, largestPicture());
  for (const Size& size : kSizes) {
    SCOPED_TRACE(sizeName(size));
    VideoEncoder encoder;
    if (!encoder.open(entry, size.width, size.height, 333'333)) continue;  // a size the codec refuses
    const Size encoded{encoder.encodedWidth(), encoder.encodedHeight()};
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.open(entry.codecId, encoded.width, encoded.height, encoder.extradata()));
    RgbConverter converter;
    int pictures = 0;
    auto onFrame = [&](const AVFrame& frame, std::int64_t) {
      ++pictures;
      EXPECT_TRUE(convertsInside(converter, frame, size, target));
      EXPECT_TRUE(convertsInside(converter, frame, encoded, target));
      if (entry.codecId == findVideoCodec(MEDIASUBTYPE_dvsd)->codecId) {
        EXPECT_TRUE(convertsInside(converter, frame, {encoded.width / 2, encoded.height / 2}, target));
      }
      return true;
    };
    auto onPacket = [&](const std::uint8_t* data, std::size_t bytes, std::int64_t time, bool) {
      return decoder.decode(data, bytes, time, onFrame);
    };
    fillSourceDib(source, size);
    // A codec may still refuse a size at its first picture.
    if (encoder.encode(source.data(), source.size(), 0, onPacket) && encoder.drain(onPacket)) {
      EXPECT_TRUE(decoder.drain(onFrame));
      EXPECT_EQ(pictures, 1);
    }
  }
}

std::vector<const CodecEntry*> videoEncoders() {
  std::vector<const CodecEntry*> entries;
  for (const CodecEntry& e : codecTable())
    if (e.kind == CodecKind::Video && e.encoderName) entries.push_back(&e);
  return entries;
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncoderSweep, ::testing::ValuesIn(videoEncoders()),
                         [](const auto& p) { return std::string(p.param->encoderName); });

// Pictures as decoders give them that the encoders above do not make
// (cameras' and files' Motion JPEG in 4:2:2, 4:4:4 or grey, MPEG-2 in
// 4:2:2), at their own size and scaled.
TEST(DecodedPictureSweep, EveryLayoutAndSizeStaysInsideTheDib) {
  const AVPixelFormat formats[] = {AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_GRAY8};
  RgbConverter converter;
  GuardedBuffer target(0, GuardedBuffer::Kind::Target, largestPicture());
  for (AVPixelFormat format : formats) {
    for (const Size& size : kSizes) {
      SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + sizeName(size));
      FramePtr frame(av_frame_alloc());
      frame->format = format;
      frame->width = size.width;
      frame->height = size.height;
      ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
      for (int plane = 0; plane < 4 && frame->buf[plane]; ++plane)
        std::memset(frame->buf[plane]->data, 0x80, frame->buf[plane]->size);
      EXPECT_TRUE(convertsInside(converter, *frame, size, target));
      EXPECT_TRUE(convertsInside(converter, *frame, {(size.width + 1) / 2, (size.height + 1) / 2}, target));
    }
  }
}

// Uncompressed pictures of every layout the colour converter takes, packed
// as a sample carries them, into the DIB it delivers.
TEST(RawPictureSweep, EveryLayoutAndSizeStaysInsideItsBuffers) {
  RawConverter converter;
  GuardedBuffer in(0, GuardedBuffer::Kind::Source, largestPicture());
  GuardedBuffer out(0, GuardedBuffer::Kind::Target, largestPicture());
  for (const RawLayout& layout : rawLayouts()) {
    const auto format = static_cast<AVPixelFormat>(layout.pixelFormat);
    for (const Size& size : kSizes) {
      // 4:2:0 layouts come in even sizes only.
      const bool chroma420 = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_NV12;
      if (chroma420 && ((size.width | size.height) & 1)) continue;
      for (int direction : {1, -1}) {
        if (direction < 0 && !layout.bottomUp) continue;
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + sizeName(size) +
                     (direction < 0 ? " top-down" : ""));
        const int bytes = av_image_get_buffer_size(format, size.width, size.height, layout.bottomUp ? 4 : 1);
        ASSERT_GT(bytes, 0);
        in.resize(static_cast<std::size_t>(bytes));
        std::memset(in.data(), 0x80, in.size());
        in.seal();
        out.resize(RgbConverter::dibSize(size.width, size.height));
        EXPECT_TRUE(
            converter.toDib(layout, in.data(), in.size(), size.width, direction * size.height, out.data(), out.size()));
        EXPECT_EQ(out.touchedBefore(), 0u);
        EXPECT_EQ(out.touchedAfter(), 0u);
      }
    }
  }
}

}  // namespace
}  // namespace platform::sysfilters
