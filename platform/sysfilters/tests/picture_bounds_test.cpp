// Every conversion between pictures, DIBs and codec frames stays inside the
// buffers it is given, at every size the sender can send (its size table,
// sizes outside it, odd sizes) and with every codec: the DIBs sit between
// guard bytes (targets) or against an inaccessible page (sources), since
// libswscale and libavcodec run where the sanitizers do not look. A DIB
// written in place holds the picture the scaler makes, row for row (a write
// past a row's end would land on the row above), and a source read in place
// (room after it) gives what its padded copy gives.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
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

// The DIB of `frame` at `size` as the scaler makes it into a picture of
// FFmpeg's own, its rows copied bottom-up and their padding zero.
std::vector<std::uint8_t> referenceDib(const AVFrame& frame, const Size& size) {
  std::vector<std::uint8_t> dib(RgbConverter::dibSize(size.width, size.height));
  FramePtr picture(av_frame_alloc());
  picture->format = AV_PIX_FMT_BGR24;
  picture->width = size.width;
  picture->height = size.height;
  SwsContext* sws = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), size.width,
                                   size.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (sws != nullptr && av_frame_get_buffer(picture.get(), 0) >= 0 &&
      sws_scale(sws, frame.data, frame.linesize, 0, frame.height, picture->data, picture->linesize) == size.height) {
    const auto stride = static_cast<std::size_t>(RgbConverter::dibStride(size.width));
    for (int y = 0; y < size.height; ++y)
      std::memcpy(&dib[(static_cast<std::size_t>(size.height - 1 - y)) * stride],
                  picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0],
                  static_cast<std::size_t>(size.width) * 3);
  }
  sws_freeContext(sws);
  return dib;
}

// Converts `frame` into `target` made a DIB of `size`: true when it
// converted, touched nothing outside and holds the scaler's picture.
::testing::AssertionResult convertsInside(RgbConverter& converter, const AVFrame& frame, const Size& size,
                                          GuardedBuffer& target) {
  target.resize(RgbConverter::dibSize(size.width, size.height));
  const bool ok = converter.toDib(frame, target.data(), target.size(), size.width, size.height);
  const std::string what = std::string(av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format))) + " " +
                           std::to_string(frame.width) + "x" + std::to_string(frame.height) + " to a DIB of " +
                           sizeName(size) + (converter.lastInPlace() ? " (in place)" : " (through a copy)");
  if (!target.intact())
    return ::testing::AssertionFailure() << what << ": " << target.touchedBefore() << " bytes before it and "
                                         << target.touchedAfter() << " after it changed";
  if (!ok) return ::testing::AssertionFailure() << "no conversion: " << what;
  const std::vector<std::uint8_t> expected = referenceDib(frame, size);
  const auto stride = static_cast<std::size_t>(RgbConverter::dibStride(size.width));
  for (std::size_t at = 0; at < expected.size(); ++at)
    if (target.data()[at] != expected[at])
      return ::testing::AssertionFailure() << what << ": row " << size.height - 1 - static_cast<int>(at / stride)
                                           << " (from the top) differs at byte " << at % stride;
  return ::testing::AssertionSuccess();
}

// Whether two frames of one planar layout hold the same pixels, but for the
// last chroma column of a width that the chroma's subsampling does not
// divide: the scaler averages into it pixels past the row's end.
::testing::AssertionResult samePixels(const AVFrame& a, const AVFrame& b) {
  const auto* layout = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(a.format));
  const bool partColumn = a.width % (1 << layout->log2_chroma_w) != 0;
  for (int plane = 0; plane < 3; ++plane) {
    const bool chroma = plane > 0;
    const int rows = chroma ? AV_CEIL_RSHIFT(a.height, layout->log2_chroma_h) : a.height;
    const int columns = chroma ? AV_CEIL_RSHIFT(a.width, layout->log2_chroma_w) - (partColumn ? 1 : 0) : a.width;
    for (int y = 0; y < rows; ++y)
      if (std::memcmp(a.data[plane] + static_cast<std::ptrdiff_t>(y) * a.linesize[plane],
                      b.data[plane] + static_cast<std::ptrdiff_t>(y) * b.linesize[plane],
                      static_cast<std::size_t>(columns)) != 0)
        return ::testing::AssertionFailure() << "plane " << plane << " row " << y << " differs";
  }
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
      // No two neighbours alike: a pixel written over another shows.
      for (int plane = 0; plane < 4 && frame->buf[plane]; ++plane)
        for (std::size_t i = 0; i < frame->buf[plane]->size; ++i)
          frame->buf[plane]->data[i] = static_cast<std::uint8_t>(i * 7 + plane);
      EXPECT_TRUE(convertsInside(converter, *frame, size, target));
      EXPECT_TRUE(convertsInside(converter, *frame, {(size.width + 1) / 2, (size.height + 1) / 2}, target));
    }
  }
}

// DIBs into the frames of every layout an encoder takes, from a source with
// the scaler's room after it (read in place) and without (a padded copy):
// nothing read past the buffer, the same frame either way.
TEST(DibPictureSweep, EveryEncoderLayoutAndSizeReadsInsideItsSource) {
  const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV411P, AV_PIX_FMT_YUV422P};
  GuardedBuffer source(0, GuardedBuffer::Kind::Source, largestPicture() + RgbConverter::kReadRoom);
  for (AVPixelFormat format : formats) {
    for (const Size& size : kSizes) {
      SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + sizeName(size));
      const auto dib = sysfilters::testing::patternDib(size.width, size.height, 0);
      FramePtr frames[2];
      for (const std::size_t room : {std::size_t{0}, RgbConverter::kReadRoom}) {
        source.resize(dib.size() + room);
        std::memcpy(source.data(), dib.data(), dib.size());
        source.seal();
        FramePtr& frame = frames[room > 0];
        frame.reset(av_frame_alloc());
        frame->format = format;
        frame->width = size.width;
        frame->height = size.height;
        RgbConverter converter;
        ASSERT_TRUE(converter.fromDib(source.data(), dib.size(), size.width, size.height, *frame, source.size()));
        EXPECT_EQ(converter.lastInPlace(), room > 0);
      }
      EXPECT_TRUE(samePixels(*frames[0], *frames[1]));
    }
  }
}

// Uncompressed pictures of every layout the colour converter takes, packed
// as a sample carries them, into the DIB it delivers: read in place where
// the sample has the scaler's room after it, the same DIB either way.
TEST(RawPictureSweep, EveryLayoutAndSizeStaysInsideItsBuffers) {
  RawConverter converter;
  GuardedBuffer in(0, GuardedBuffer::Kind::Source, largestPicture() + RgbConverter::kReadRoom);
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
        std::vector<std::uint8_t> dibs[2];
        for (const std::size_t room : {std::size_t{0}, RgbConverter::kReadRoom}) {
          in.resize(static_cast<std::size_t>(bytes) + room);
          for (std::size_t i = 0; i < static_cast<std::size_t>(bytes); ++i) in.data()[i] = static_cast<std::uint8_t>(i * 7);
          in.seal();
          out.resize(RgbConverter::dibSize(size.width, size.height));
          EXPECT_TRUE(converter.toDib(layout, in.data(), static_cast<std::size_t>(bytes), size.width,
                                      direction * size.height, out.data(), out.size(), in.size()));
          EXPECT_EQ(converter.lastReadInPlace(), room > 0);
          EXPECT_EQ(out.touchedBefore(), 0u);
          EXPECT_EQ(out.touchedAfter(), 0u);
          dibs[room > 0].assign(out.data(), out.data() + out.size());
        }
        EXPECT_TRUE(dibs[0] == dibs[1]) << "the DIB read in place differs from the one read from a copy";
      }
    }
  }
}

}  // namespace
}  // namespace platform::sysfilters
