/*
 * Checks the text mediaTypeText gives for types built by MediaTypePreset. Full video and audio
 * blocks print their details, a format block cut short prints only the format's name, and a
 * pointer stream prints FORMAT_None. A second test covers an unknown major type and a capacity
 * limit.
 */
#include "media_type_text.h"

#include <gtest/gtest.h>

#include "MediaTypePreset.h"

namespace {

// One table row: the preset kind to build, how much of its format block to keep, and the exact
// text expected.
struct TextCase {
  const char* what;
  int kind;
  uint32_t formatLength;  // bytes of the preset's block kept (UINT32_MAX: all)
  const char* expected;
};

class MediaTypeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(MediaTypeText, Describes) {
  const TextCase& c = GetParam();
  MediaTypePreset p;
  // Kind 0 gets video settings; any other kind gets audio settings, which the pointer-stream row's
  // expected text shows play no part in a stream type.
  if (c.kind == 0) {
    p.setVideoFormat(MediaTypePreset::videoRGB24);
    p.setVideoResolution(MediaTypePreset::resCIF);
  } else {
    p.setType(c.kind);
    p.setAudioFormat(MediaTypePreset::audioPCM);
    p.setAudioStereo(MediaTypePreset::monaural);
  }
  AM_MEDIA_TYPE mt = p.getMediaType();
  // Only the length the describer sees shrinks; pbFormat still points at the full block.
  if (c.formatLength != UINT32_MAX) mt.cbFormat = c.formatLength;
  EXPECT_EQ(mediaTypeText(mt), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MediaTypeText,
    ::testing::Values(
        TextCase{"RGB24", 0, UINT32_MAX,
                 "MajorType:MEDIATYPE_Video\nSubType:MEDIASUBTYPE_RGB24\nFormat: RGB 352x288, 24 bits"},
        TextCase{"video block one byte short of its header", 0, 87,
                 "MajorType:MEDIATYPE_Video\nSubType:MEDIASUBTYPE_RGB24\nFormat:FORMAT_VideoInfo"},
        TextCase{"PCM", 1, UINT32_MAX,
                 "MajorType:MEDIATYPE_Audio\nSubType:MEDIASUBTYPE_PCM\nFormat:FORMAT_WaveFormatEx: 48.000 KHz 16 "
                 "bit mono "},
        TextCase{"wave block of 15 bytes", 1, 15,
                 "MajorType:MEDIATYPE_Audio\nSubType:MEDIASUBTYPE_PCM\nFormat:FORMAT_WaveFormatEx"},
        TextCase{"pointer stream", 2, UINT32_MAX,
                 "MajorType:MEDIATYPE_Stream\nSubType:MEDIASUBTYPE_PointerRecord\nFormat:FORMAT_None"}));

TEST(MediaTypeTextCut, UnknownGuidsAndCapacity) {
  AM_MEDIA_TYPE mt{};
  mt.majortype = platform::com::guid("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  // A zero-initialised subtype and format type both print as GUID_NULL.
  EXPECT_EQ(mediaTypeText(mt), "MajorType:Unknown GUID Name\nSubType:GUID_NULL\nFormat:GUID_NULL");
  // A capacity of 10 yields the 9 characters of "MajorType", one fewer than the capacity.
  EXPECT_EQ(mediaTypeText(mt, 10), "MajorType");
}

}  // namespace
