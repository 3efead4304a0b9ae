// The codec table: lookups agree with the rows, encoder names are usable
// keys, and the frame sizes the size-bound codecs take.
#include "codec_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform::sysfilters {
namespace {

// Each row must be the one its own keys find, so no two rows share an id, subtype, FOURCC or tag.
// A type not in the table answers null.
TEST(CodecTable, LookupsFindEveryRow) {
  for (const CodecEntry& e : codecTable()) {
    EXPECT_EQ(findCodecById(e.codecId), &e);
    if (e.kind == CodecKind::Video) {
      EXPECT_EQ(findVideoCodec(e.subtype), &e);
      EXPECT_EQ(findVideoCodecByFourCC(e.compression), &e);
      // A FOURCC subtype carries its code in the first field.
      EXPECT_EQ(e.subtype.Data1, e.compression);
    } else {
      // Audio rows keep their wave format tag in compression, and the cast narrows it to the WORD
      // that findAudioCodec takes.
      EXPECT_EQ(findAudioCodec(static_cast<WORD>(e.compression)), &e);
      EXPECT_EQ(e.subtype.Data1, e.compression);
    }
  }
  EXPECT_EQ(findVideoCodec(MEDIASUBTYPE_RGB24), nullptr);
  EXPECT_EQ(findAudioCodec(0x1234), nullptr);
}

// Rows without an encoder are skipped. Among the rest, a repeated friendly name or encoder class
// id fails and names the row.
TEST(CodecTable, EncoderNamesAndIdsAreDistinct) {
  std::set<std::string> names;
  std::set<std::string> ids;
  for (const CodecEntry& e : codecTable()) {
    if (!e.encoderName) continue;
    ASSERT_NE(e.friendlyName, nullptr);
    EXPECT_TRUE(names.insert(e.friendlyName).second) << e.friendlyName;
    EXPECT_TRUE(ids.insert(com::toString(e.encoderClsid)).second) << e.friendlyName;
  }
}

// Unlike the round-trip tests, which skip a codec without an encoder, these codecs must have both
// an encoder and a decoder.
TEST(CodecTable, TheCodecsOfThePresetsHaveEncodersAndDecoders) {
  const GUID video[] = {MEDIASUBTYPE_MP42, MEDIASUBTYPE_MP43, MEDIASUBTYPE_dvsd,
                        MEDIASUBTYPE_m261, MEDIASUBTYPE_m263, MEDIASUBTYPE_MJPG};
  for (const GUID& subtype : video) {
    const CodecEntry* e = findVideoCodec(subtype);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(hasEncoder(*e)) << e->friendlyName;
    EXPECT_TRUE(hasDecoder(*e)) << e->friendlyName;
  }
  for (WORD tag : {WAVE_FORMAT_MPEGLAYER3, WAVE_FORMAT_MPEG, WAVE_FORMAT_PCM}) {
    const CodecEntry* e = findAudioCodec(tag);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(hasEncoder(*e)) << e->friendlyName;
    EXPECT_TRUE(hasDecoder(*e)) << e->friendlyName;
  }
}

struct SizeCase {
  GUID subtype;
  int width, height;
  int expectedWidth, expectedHeight;
  const char* what;
};

// Traced through encodedFrameSize: DV picks the 480- or 576-line frame by height, H.261 takes QCIF
// or else CIF, H.263 takes the next standard size up to 16CIF, and others round each side up to
// even (641x479 becomes 642x480).
const SizeCase kSizes[] = {
    {MEDIASUBTYPE_dvsd, 640, 480, 720, 480, "DV: NTSC frame up to 480 lines"},
    {MEDIASUBTYPE_dvsd, 720, 576, 720, 576, "DV: PAL frame above 480 lines"},
    {MEDIASUBTYPE_m261, 176, 144, 176, 144, "H.261: QCIF stays"},
    {MEDIASUBTYPE_m261, 640, 480, 352, 288, "H.261: anything larger is CIF"},
    {MEDIASUBTYPE_m263, 320, 240, 352, 288, "H.263: the next standard size"},
    {MEDIASUBTYPE_m263, 128, 96, 128, 96, "H.263: sub-QCIF stays"},
    {MEDIASUBTYPE_m263, 1920, 1080, 1408, 1152, "H.263: capped at 16CIF"},
    {MEDIASUBTYPE_MJPG, 641, 479, 642, 480, "others: rounded up to even"},
};

TEST(CodecTable, EncodedFrameSizes) {
  for (const SizeCase& c : kSizes) {
    const FrameSize s = encodedFrameSize(*findVideoCodec(c.subtype), c.width, c.height);
    EXPECT_EQ(s.width, c.expectedWidth) << c.what;
    EXPECT_EQ(s.height, c.expectedHeight) << c.what;
  }
}

}  // namespace
}  // namespace platform::sysfilters
