/*
 * Pins down the text of media identifiers, the FourCC check on subtypes, the byte layouts of
 * format blocks, and how BSTR and VARIANT handle lengths and release. Other code depends on these
 * exact values and sizes.
 */
#include "media.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using platform::com::toString;

// Identifiers that travel on the wire or in saved settings keep their published text.
TEST(MediaTypesTest, IdentifiersHaveTheirPublishedValues) {
  struct Case {
    GUID id;
    const char* text;
  };
  const Case cases[] = {
      {MEDIATYPE_Video, "{73646976-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Audio, "{73647561-0000-0010-8000-00AA00389B71}"},
      {MEDIATYPE_Stream, "{E436EB83-524F-11CE-9F53-0020AF0BA770}"},
      {MEDIASUBTYPE_PCM, "{00000001-0000-0010-8000-00AA00389B71}"},
      {MEDIASUBTYPE_MPEG1AudioPayload, "{00000050-0000-0010-8000-00AA00389B71}"},
      {MEDIASUBTYPE_dvsd, "{64737664-0000-0010-8000-00AA00389B71}"},
      {MEDIASUBTYPE_MJPG, "{47504A4D-0000-0010-8000-00AA00389B71}"},
      {MEDIASUBTYPE_RGB24, "{E436EB7D-524F-11CE-9F53-0020AF0BA770}"},
      {FORMAT_VideoInfo, "{05589F80-C356-11CE-BF01-00AA0055595A}"},
      {FORMAT_WaveFormatEx, "{05589F81-C356-11CE-BF01-00AA0055595A}"},
      {IID_IIPDVDec, "{B8E8BD60-0BFE-11D0-AF91-00AA00B67A42}"},
  };
  // toString must give the exact text listed, including its upper case and braces.
  for (const auto& c : cases) EXPECT_EQ(toString(c.id), c.text);
  EXPECT_TRUE(platform::media::isFourCCGuid(MEDIASUBTYPE_MP43));
  EXPECT_FALSE(platform::media::isFourCCGuid(MEDIASUBTYPE_RGB24));
}

// Format blocks are built to the lengths and offsets other code relies on.
TEST(MediaTypesTest, FormatLayouts) {
  // The header starts at bmiHeader, and biCompression's 4 bytes must end exactly at byte 68 of the
  // block.
  EXPECT_EQ(offsetof(VIDEOINFOHEADER, bmiHeader) + offsetof(BITMAPINFOHEADER, biCompression) + 4, 68u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, wBitsPerSample) + 2, 16u);
  // These extension sizes are the bytes that follow the WAVEFORMATEX part: 22 for MPEG-1 and 12
  // for layer 3.
  EXPECT_EQ(sizeof(MPEG1WAVEFORMAT) - sizeof(WAVEFORMATEX), 22u);
  EXPECT_EQ(sizeof(MPEGLAYER3WAVEFORMAT) - sizeof(WAVEFORMATEX), 12u);
  // dwBitMasks starts exactly where VIDEOINFOHEADER ends, so a VIDEOINFO can be read as its
  // header.
  EXPECT_EQ(offsetof(VIDEOINFO, dwBitMasks), sizeof(VIDEOINFOHEADER));
}

TEST(MediaTypesTest, TextsKeepTheirLength) {
  const WCHAR text[] = u"FriendlyName";
  BSTR b = SysAllocString(text);
  ASSERT_NE(b, nullptr);
  // The length counts the 12 characters, without the terminator.
  EXPECT_EQ(SysStringLen(b), 12u);
  EXPECT_EQ(std::u16string(b), text);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = b;
  // VariantClear frees the BSTR and sets vt to VT_EMPTY, so `b` must not be freed a second time.
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  // A null BSTR counts as length 0.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
}

}  // namespace
