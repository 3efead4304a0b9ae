/*
 * Checks how CMediaType owns its format block, its equality and partial-match rules, its
 * sample-size flag and format reallocation. It also checks the bitmap helpers GetBitmapSubtype and
 * DIBSIZE. Most types come from videoType, which builds a full video RGB24 type with a VideoInfo
 * format type around the given bytes. Table-driven tests run every row through one expectation and
 * tag any failure with the row's name or size.
 */
#include "media_type.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CMediaType videoType(const BYTE* format, ULONG length) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_RGB24);
  mt.SetFormatType(&FORMAT_VideoInfo);
  mt.SetFormat(format, length);
  return mt;
}

TEST(CMediaTypeTest, CopiesOwnTheirFormatBlock) {
  const BYTE format[4] = {1, 2, 3, 4};
  CMediaType a = videoType(format, sizeof format);
  CMediaType b = a;
  // The copy has its own format block, so writing 9 through b must leave the first byte of a at 1.
  ASSERT_NE(a.Format(), b.Format());
  EXPECT_EQ(std::memcmp(b.Format(), format, 4), 0);
  b.Format()[0] = 9;
  EXPECT_EQ(a.Format()[0], 1);

  // CreateMediaType returns a separately allocated AM_MEDIA_TYPE that is freed with
  // DeleteMediaType. Wrapped back into a CMediaType, it must compare equal to a.
  AM_MEDIA_TYPE* bare = CreateMediaType(&a);
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(CMediaType(*bare) == a);
  DeleteMediaType(bare);

  // The move takes the block along: the moved-to type sees the 9 written into b, and b is left
  // with no format.
  CMediaType moved = std::move(b);
  EXPECT_EQ(moved.Format()[0], 9);
  EXPECT_EQ(b.Format(), nullptr);  // NOLINT: moved-from is empty
}

// Equality is what decides a "same type" for received streams: GUIDs and
// format bytes count, sample flags and size do not.
TEST(CMediaTypeTest, EqualityComparesGuidsAndFormatBytes) {
  const BYTE f1[3] = {1, 2, 3};
  const BYTE f2[3] = {1, 2, 4};
  const CMediaType base = videoType(f1, 3);
  struct Case {
    const char* what;
    CMediaType other;
    bool equal;
  };
  // Sample size and temporal compression change here, yet this row expects equality.
  CMediaType flags = base;
  flags.SetSampleSize(77);
  flags.SetTemporalCompression(TRUE);
  CMediaType subtype = base;
  subtype.SetSubtype(&MEDIASUBTYPE_RGB555);
  CMediaType formatType = base;
  formatType.SetFormatType(&FORMAT_WaveFormatEx);
  // The format-shorter row keeps only the first two bytes, which are equal, so the length alone
  // has to make the types differ.
  const Case cases[] = {
      {"same", base, true},
      {"sample flags differ", flags, true},
      {"format byte differs", videoType(f2, 3), false},
      {"format shorter", videoType(f1, 2), false},
      {"subtype differs", subtype, false},
      {"format type differs", formatType, false},
  };
  for (const auto& c : cases) EXPECT_EQ(base == c.other, c.equal) << c.what;
}

TEST(CMediaTypeTest, PartialTypesMatchByTheirGivenParts) {
  const BYTE f[2] = {5, 6};
  const CMediaType full = videoType(f, 2);
  CMediaType anyVideo(&MEDIATYPE_Video);
  // A null format type leaves the type only partly given, so only its major type is matched
  // against full.
  anyVideo.SetFormatType(&GUID_NULL);
  EXPECT_TRUE(anyVideo.IsPartiallySpecified());
  EXPECT_FALSE(full.IsPartiallySpecified());
  EXPECT_TRUE(full.MatchesPartial(&anyVideo));
  CMediaType audio(&MEDIATYPE_Audio);
  EXPECT_FALSE(full.MatchesPartial(&audio));
  const BYTE other[2] = {5, 7};
  const CMediaType otherFormat = videoType(other, 2);
  // Both types are full here, so their format bytes are compared too, and the one differing last
  // byte (6 against 7) must make the match fail.
  EXPECT_FALSE(full.MatchesPartial(&otherFormat));
}

TEST(CMediaTypeTest, SampleSizeZeroMeansVariable) {
  CMediaType mt;
  // A nonzero size marks the type as fixed-size. Setting zero clears that and reads back as zero.
  mt.SetSampleSize(100);
  EXPECT_TRUE(mt.IsFixedSize());
  EXPECT_EQ(mt.GetSampleSize(), 100u);
  mt.SetSampleSize(0);
  EXPECT_FALSE(mt.IsFixedSize());
  EXPECT_EQ(mt.GetSampleSize(), 0u);
}

TEST(CMediaTypeTest, ReallocKeepsTheStartOfTheFormat) {
  CMediaType mt;
  BYTE* p = mt.AllocFormatBuffer(2);
  p[0] = 1;
  p[1] = 2;
  // Growing from 2 to 4 bytes keeps the first two bytes, leaves the new last byte zero and updates
  // FormatLength.
  p = mt.ReallocFormatBuffer(4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[3], 0);
  EXPECT_EQ(mt.FormatLength(), 4u);
}

TEST(BitmapTest, SubtypeFromHeader) {
  // The colour masks for the two 16-bit layouts, and all-zero masks that match neither layout.
  const DWORD masks555[3] = {0x7C00, 0x03E0, 0x001F};
  const DWORD masks565[3] = {0xF800, 0x07E0, 0x001F};
  const DWORD zero[3] = {0, 0, 0};
  struct Case {
    const char* what;
    WORD bits;
    DWORD compression;
    const DWORD* masks;
    GUID expected;
  };
  const Case cases[] = {
      {"24-bit RGB", 24, BI_RGB, nullptr, MEDIASUBTYPE_RGB24},
      {"8-bit RGB", 8, BI_RGB, nullptr, MEDIASUBTYPE_RGB8},
      {"16-bit RGB", 16, BI_RGB, nullptr, MEDIASUBTYPE_RGB555},
      {"16-bit 555 masks", 16, BI_BITFIELDS, masks555, MEDIASUBTYPE_RGB555},
      {"16-bit 565 masks", 16, BI_BITFIELDS, masks565, MEDIASUBTYPE_RGB565},
      {"16-bit zero masks", 16, BI_BITFIELDS, zero, GUID_NULL},
      {"bitfields without masks", 16, BI_BITFIELDS, nullptr, GUID_NULL},
      {"odd bit count", 12, BI_RGB, nullptr, GUID_NULL},
      {"FOURCC", 24, platform::media::makeFourCC('d', 'v', 's', 'd'), nullptr, MEDIASUBTYPE_dvsd},
  };
  // Only the bit count and compression are set; every other header field stays zero.
  for (const auto& c : cases) {
    BITMAPINFOHEADER h{};
    h.biBitCount = c.bits;
    h.biCompression = c.compression;
    EXPECT_EQ(GetBitmapSubtype(h, c.masks), c.expected) << c.what;
  }
  // The VIDEOINFO overload takes its masks from the struct itself; left zero, they match no
  // subtype.
  VIDEOINFO info{};
  info.bmiHeader.biBitCount = 16;
  info.bmiHeader.biCompression = BI_BITFIELDS;
  EXPECT_EQ(GetBitmapSubtype(info), GUID_NULL);  // masks left zero
}

TEST(BitmapTest, DibSizeRoundsRowsToWords) {
  struct Case {
    LONG width, height;
    WORD bits;
    DWORD size;
  };
  // Each row is width times bytes per pixel, rounded up to a multiple of 4, times the absolute
  // height. For example, 3 pixels at 16 bits are 6 bytes, which round to 8, and two rows give 16.
  // The last row expects the result to stay at 0xFFFFFFFF.
  const Case cases[] = {
      {720, 480, 24, 720 * 3 * 480},
      {1, 1, 24, 4},          // 3 bytes rounded to 4
      {3, 2, 16, 8 * 2},      // 6 bytes rounded to 8
      {128, -96, 24, 128 * 3 * 96},  // top-down: the height counts as positive
      {0, 0, 24, 0},
      {0x7FFFFFFF, 0x7FFFFFFF, 32, 0xFFFFFFFF},  // saturates instead of wrapping
  };
  for (const auto& c : cases) {
    BITMAPINFOHEADER h{};
    h.biWidth = c.width;
    h.biHeight = c.height;
    h.biBitCount = c.bits;
    EXPECT_EQ(DIBSIZE(h), c.size) << c.width << "x" << c.height;
  }
}

}  // namespace
