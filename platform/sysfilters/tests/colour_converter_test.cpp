// Uncompressed video of other layouts reaches an RGB24 input through the
// colour converter that intelligent connect inserts.
#include <cstring>

#include "graph_fixture.h"
#include "media_formats.h"
#include "rgb_converter.h"
#include "test_clip.h"

namespace platform::sysfilters::testing {
namespace {

constexpr int kWidth = 64, kHeight = 48;

// Starts from the RGB24 type of the same size and frame time, so only subtype, bit depth,
// compression and image size differ; the sample size follows the image size.
CMediaType rawType(const GUID& subtype, WORD bitCount, long imageSize) {
  CMediaType mt = makeRgb24Type(kWidth, kHeight, 400'000);
  mt.SetSubtype(&subtype);
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, mt.Format(), sizeof vih);
  vih.bmiHeader.biBitCount = bitCount;
  vih.bmiHeader.biCompression = subtype.Data1 > 0xFFFF ? subtype.Data1 : BI_RGB;
  vih.bmiHeader.biSizeImage = static_cast<DWORD>(imageSize);
  std::memcpy(mt.Format(), &vih, sizeof vih);
  mt.SetSampleSize(static_cast<ULONG>(imageSize));
  return mt;
}

class ColourConverterTest : public GraphTest {
 protected:
  // Plays 3 samples of `type` made by `maker` into an RGB24 renderer.
  std::vector<BYTE> convert(const CMediaType& type, long size, SampleMaker maker) {
    // Three samples 400'000 apart, each in a `size`-byte buffer. Since the renderer is built for
    // RGB24, Connect must place a converter between them.
    com::ComPtr<CPatternSource> source(new CPatternSource(type, 3, 400'000, size, std::move(maker)));
    com::ComPtr<CFrameRenderer> renderer(new CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24));
    add(source.get(), u"Source");
    add(renderer.get(), u"Renderer");
    EXPECT_EQ(graph->Connect(source->OutputPin(), renderer->InputPin()), S_OK);
    EXPECT_TRUE(runToCompletion(1));
    EXPECT_EQ(renderer->rendered(), 3);
    return renderer->lastSample();
  }
};

TEST_F(ColourConverterTest, Rgb32KeepsItsPixelsAndRowOrder) {
  const auto expected = patternDib(kWidth, kHeight, 0);
  const long size = kWidth * kHeight * 4;
  // Bottom-up RGB32 must come back byte for byte as the pattern: the fourth byte is dropped, and
  // rows are neither flipped nor shifted. 64 × 3 = 192 bytes is already a multiple of 4, so the
  // DIB rows carry no padding.
  const auto out = convert(rawType(MEDIASUBTYPE_RGB32, 32, size), size, [&](long, BYTE* data, long) {
    // The pattern with a fourth byte per pixel, rows in the same (bottom-up) order.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const BYTE* from = expected.data() + y * RgbConverter::dibStride(kWidth) + x * 3;
        BYTE* to = data + (y * kWidth + x) * 4;
        std::memcpy(to, from, 3);
        to[3] = 0xFF;
      }
    return size;
  });
  EXPECT_EQ(out, expected);
}

TEST_F(ColourConverterTest, Yuy2GreyBecomesGrey) {
  const long size = kWidth * kHeight * 2;
  const auto out = convert(rawType(media::fourCCGuid(media::makeFourCC('Y', 'U', 'Y', '2')), 16, size), size,
                           [&](long, BYTE* data, long) {
                             // All bytes 128 give Y = 128 with neutral chroma, a mid grey.
                             // Expanded from studio range, (128−16)·255/219 ≈ 130, hence 130 ± 6.
                             std::memset(data, 128, static_cast<std::size_t>(size));
                             return size;
                           });
  ASSERT_EQ(out.size(), RgbConverter::dibSize(kWidth, kHeight));
  for (BYTE b : out) ASSERT_NEAR(b, 130, 6);
}

}  // namespace
}  // namespace platform::sysfilters::testing
