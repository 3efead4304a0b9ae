/*
 * Tests the wire form of a media sample message: the exact byte offset of each field, how
 * fromSample turns an IMediaSample's answers into time and flag fields, that pointer bytes in the
 * media type are dropped on parse, that each malformed body is refused, and that bytes after the
 * data are ignored. Messages come from the fixed Sample, are encoded through zeOutputByteStream
 * and are read back with little-endian helpers. The offsets follow this layout: 4-byte sequence,
 * 4-byte user length, user bytes, 72-byte media type, 4-byte format length, format, 8-byte clock,
 * 39 bytes of times and flags, 4-byte data length, then data.
 */
#include "MediaSampleMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_media_sample.h"
#include "MediaTypePreset.h"
#include "zeoutputbytestream.h"

namespace {

// Copies the stream's buffer before the local stream is destroyed.
std::vector<uint8_t> encode(const MediaSampleMessage::Fields& f) {
  zeOutputByteStream out;
  MediaSampleMessage::write(out, f);
  const char* data = nullptr;
  uint32_t length = 0;
  out.getBuffer(&data, &length);
  return {reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length};
}

// Little-endian: bytes 04 03 02 01 give 0x01020304.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// The low word comes first.
int64_t i64At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int64_t>(uint64_t{u32At(b, at)} | (uint64_t{u32At(b, at + 4)} << 32));
}

// A message with 3 bytes of user data, the RGB24 CIF preset and 5 data bytes.
struct Sample {
  // The preset owns the format block that fields.mediaType.pbFormat and fields.format point to, so
  // a Sample must outlive any use of its fields.
  MediaTypePreset preset;
  std::vector<uint8_t> user{'a', 'b', 'c'};
  std::vector<uint8_t> data{1, 2, 3, 4, 5};
  MediaSampleMessage::Fields fields;
  Sample() {
    preset.setVideoFormat(MediaTypePreset::videoRGB24);
    preset.setVideoResolution(MediaTypePreset::resCIF);
    fields.sequence = 0x01020304;
    fields.userData = user.data();
    fields.userDataLength = 3;
    // Copied by value, so mediaType.pbFormat still points into the preset's block.
    fields.mediaType = preset.getMediaType();
    fields.format = preset.getMediaType().pbFormat;
    fields.formatLength = preset.getMediaType().cbFormat;
    fields.senderClock = 0x1122334455667788;
    fields.data = data.data();
    fields.dataLength = 5;
  }
};

TEST(MediaSampleMessage, LayoutIsByteExact) {
  Sample s;
  // A non-null pUnk on the way in; the check at mt + 60 expects 0 on the wire.
  s.fields.mediaType.pUnk = reinterpret_cast<IUnknown*>(0x1234);  // must not reach the wire
  const auto b = encode(s.fields);
  const uint32_t f = s.fields.formatLength;
  // All the offsets below assume this format length of 1128.
  ASSERT_EQ(f, 1128u);
  // 135 fixed bytes + 3 user bytes + 1128 format bytes + 5 data bytes = 1271.
  ASSERT_EQ(b.size(), 135u + 3 + f + 5);
  EXPECT_EQ(u32At(b, 0), 0x01020304u);
  EXPECT_EQ(u32At(b, 4), 3u);
  EXPECT_EQ(0, std::memcmp(&b[8], "abc", 3));
  // 11 = 4 bytes of sequence + 4 bytes of user length + 3 user bytes.
  const size_t mt = 11;
  // majortype 'vids' GUID in memory order: Data1 LE then Data2, Data3, Data4.
  const uint8_t vids[16] = {'v', 'i', 'd', 's', 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  EXPECT_EQ(0, std::memcmp(&b[mt], vids, 16));
  EXPECT_EQ(u32At(b, mt + 32), 1u);             // bFixedSizeSamples
  EXPECT_EQ(u32At(b, mt + 36), 0u);             // bTemporalCompression
  EXPECT_EQ(u32At(b, mt + 40), 352u * 288 * 3);  // lSampleSize
  EXPECT_EQ(u32At(b, mt + 60), 0u);             // pUnk
  // cbFormat carries the length even though pbFormat goes out as 0.
  EXPECT_EQ(u32At(b, mt + 64), f);              // cbFormat
  EXPECT_EQ(u32At(b, mt + 68), 0u);             // pbFormat
  EXPECT_EQ(u32At(b, mt + 72), f);              // format length
  // The format starts right after the length at mt + 72, so the clock is at 11 + 76 + 1128 = 1215.
  const size_t clock = mt + 76 + f;
  EXPECT_EQ(i64At(b, clock), 0x1122334455667788);
  // 1215 + 8 + 39 = 1262. The data then fills 1266 to 1270, the last byte of the 1271.
  const size_t dataLength = clock + 8 + 2 + 16 + 2 + 16 + 3;
  EXPECT_EQ(u32At(b, dataLength), 5u);
  EXPECT_EQ(b[dataLength + 4], 1);
  EXPECT_EQ(b.back(), 5);
}

struct TimeCase {
  const char* what;
  HRESULT timeResult;
  HRESULT mediaTimeResult;
  bool sync, discontinuity, preroll;
  // hasMedia covers both the media start and the media stop.
  bool hasStart, hasStop, hasMedia;  // expected flags
};

class MessageTimes : public ::testing::TestWithParam<TimeCase> {};

// Writer flags from the sample's answers, then a round trip through parse.
TEST_P(MessageTimes, FlagsFollowTheSampleAndSurviveParsing) {
  const TimeCase& c = GetParam();
  FakeMediaSample sample;
  sample.timeResult = c.timeResult;
  // A negative start and a stop above 32 bits check that signed 64-bit times survive.
  sample.start = -5000;
  sample.stop = 123456789012;
  sample.mediaTimeResult = c.mediaTimeResult;
  sample.mediaStart = 7;
  sample.mediaStop = 8;
  sample.sync = c.sync;
  sample.discontinuity = c.discontinuity;
  sample.preroll = c.preroll;
  sample.data = {9, 8, 7};
  Sample s;
  // Only the sample-derived fields change; the sequence, user data and type from Sample remain, as
  // the checks below show.
  MediaSampleMessage::fromSample(&sample, &s.fields);
  const auto b = encode(s.fields);
  MediaSampleMessage::Fields r;
  ASSERT_TRUE(MediaSampleMessage::parse(b.data(), static_cast<uint32_t>(b.size()), &r)) << c.what;
  EXPECT_EQ(r.hasStart, c.hasStart) << c.what;
  EXPECT_EQ(r.hasStop, c.hasStop) << c.what;
  EXPECT_EQ(r.hasMediaStart, c.hasMedia) << c.what;
  EXPECT_EQ(r.hasMediaStop, c.hasMedia) << c.what;
  // An absent time is carried as 0.
  EXPECT_EQ(r.start, c.hasStart ? -5000 : 0) << c.what;
  EXPECT_EQ(r.stop, c.hasStop ? 123456789012 : 0) << c.what;
  EXPECT_EQ(r.mediaStart, c.hasMedia ? 7 : 0) << c.what;
  EXPECT_EQ(r.syncPoint, c.sync);
  EXPECT_EQ(r.discontinuity, c.discontinuity);
  EXPECT_EQ(r.preroll, c.preroll);
  ASSERT_EQ(r.dataLength, 3u);
  EXPECT_EQ(0, std::memcmp(r.data, sample.data.data(), 3));
  EXPECT_EQ(r.sequence, 0x01020304u);
  ASSERT_EQ(r.userDataLength, 3u);
  EXPECT_TRUE(r.mediaType.majortype == MEDIATYPE_Video);
  EXPECT_TRUE(r.mediaType.subtype == MEDIASUBTYPE_RGB24);
  // parse never sets pbFormat; the format bytes come back separately in format and formatLength.
  EXPECT_EQ(r.mediaType.pbFormat, nullptr);
  EXPECT_EQ(r.formatLength, 1128u);
  EXPECT_EQ(0, std::memcmp(r.format, s.preset.getMediaType().pbFormat, 1128));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageTimes,
    ::testing::Values(
        TimeCase{"both times", S_OK, S_OK, true, false, false, true, true, true},
        TimeCase{"start without stop", VFW_S_NO_STOP_TIME, S_OK, false, true, false, true, false, true},
        TimeCase{"no times", VFW_E_SAMPLE_TIME_NOT_SET, VFW_E_MEDIA_TIME_NOT_SET, false, false, true, false, false,
                 false},
        // A failing sample gives no time at all, never garbage marked valid.
        TimeCase{"GetTime fails", E_POINTER, E_FAIL, true, true, true, false, false, false},
        TimeCase{"media time only", VFW_E_SAMPLE_TIME_NOT_SET, S_OK, false, false, false, false, false, true}));

TEST(MediaSampleMessage, EmptyAndFullUserDataAndEmptyData) {
  Sample s;
  s.fields.userDataLength = 0;
  s.fields.dataLength = 0;
  auto b = encode(s.fields);
  // The 135 fixed bytes plus the format, with no user bytes and no data.
  EXPECT_EQ(b.size(), 135u + 1128);
  MediaSampleMessage::Fields r;
  ASSERT_TRUE(MediaSampleMessage::parse(b.data(), static_cast<uint32_t>(b.size()), &r));
  EXPECT_EQ(r.userDataLength, 0u);
  EXPECT_EQ(r.dataLength, 0u);

  // 64 user bytes are accepted; 65 is among the malformed cases.
  std::vector<uint8_t> user(64, 'x');
  s.fields.userData = user.data();
  s.fields.userDataLength = 64;
  b = encode(s.fields);
  ASSERT_TRUE(MediaSampleMessage::parse(b.data(), static_cast<uint32_t>(b.size()), &r));
  EXPECT_EQ(r.userDataLength, 64u);
}

TEST(MediaSampleMessage, PointerBytesInTheTypeAreIgnored) {
  Sample s;
  auto b = encode(s.fields);
  // 71 and 79 are pUnk and pbFormat inside the media type at 11.
  for (size_t at : {11u + 60, 11u + 68}) std::memset(&b[at], 0xEE, 4);
  MediaSampleMessage::Fields r;
  ASSERT_TRUE(MediaSampleMessage::parse(b.data(), static_cast<uint32_t>(b.size()), &r));
  EXPECT_EQ(r.mediaType.pUnk, nullptr);
  EXPECT_EQ(r.mediaType.pbFormat, nullptr);
  // cbFormat reads 0 even though the wire carries 1128; the length arrives only in formatLength.
  EXPECT_EQ(r.mediaType.cbFormat, 0u);
  EXPECT_EQ(r.formatLength, 1128u);
}

struct Malformed {
  const char* what;
  size_t at;      // where to patch a u32 (or SIZE_MAX for none)
  uint32_t value;
  size_t cut;     // bytes cut from the end
};

// Message with 3 user bytes, format 1128, 5 data bytes: format length at 83,
// data length at 83 + 4 + 1128 + 8 + 2 + 16 + 2 + 16 + 3.
constexpr size_t kFormatLengthAt = 83;
// 47 = 8 clock bytes + 39 bytes of times and flags, so this is 1262, as in LayoutIsByteExact; 83
// is 11 + 72.
constexpr size_t kDataLengthAt = kFormatLengthAt + 4 + 1128 + 47;

class MalformedMessages : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedMessages, AreRejectedWhole) {
  const Malformed& m = GetParam();
  Sample s;
  auto b = encode(s.fields);
  // Patches `value` in little-endian order.
  if (m.at != SIZE_MAX)
    for (int i = 0; i < 4; ++i) b[m.at + i] = static_cast<uint8_t>(m.value >> (8 * i));
  b.resize(b.size() - m.cut);
  MediaSampleMessage::Fields r;
  EXPECT_FALSE(MediaSampleMessage::parse(b.data(), static_cast<uint32_t>(b.size()), &r)) << m.what;
}

// The cuts trace the layout. "empty" removes all 1271 bytes, and "only the sequence" leaves 4.
// "cut inside the media type" leaves 41, which is 30 bytes into the type. "cut inside the times"
// leaves 1239, which is 16 bytes past the clock. The 0xFFFFFFF0 and 0xFFFFFFFF lengths would wrap
// a 32-bit offset, while 6 data bytes claim one more than the 5 present.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedMessages,
    ::testing::Values(Malformed{"empty", SIZE_MAX, 0, 135 + 3 + 1128 + 5},
                      Malformed{"only the sequence", SIZE_MAX, 0, 135 + 3 + 1128 + 5 - 4},
                      Malformed{"user data over 64", 4, 65, 0},
                      Malformed{"user data past the end", 4, 0xFFFFFFF0u, 0},
                      Malformed{"cut inside the media type", SIZE_MAX, 0, 5 + 1128 + 4 + 63 + 30},
                      Malformed{"format past the end", kFormatLengthAt, 100000, 0},
                      Malformed{"format over the cap", kFormatLengthAt, MediaSampleMessage::kMaxFormatLength + 1, 0},
                      Malformed{"format length wraps", kFormatLengthAt, 0xFFFFFFFFu, 0},
                      Malformed{"cut inside the times", SIZE_MAX, 0, 5 + 4 + 3 + 20},
                      Malformed{"data one byte short", SIZE_MAX, 0, 1},
                      Malformed{"data length past the end", kDataLengthAt, 6, 0},
                      Malformed{"data length wraps", kDataLengthAt, 0xFFFFFFFFu, 0}));

TEST(MediaSampleMessage, TrailingBytesAreIgnored) {
  Sample s;
  auto b = encode(s.fields);
  // One extra byte after the data, which parse leaves unread.
  b.push_back(0xAB);
  MediaSampleMessage::Fields r;
  ASSERT_TRUE(MediaSampleMessage::parse(b.data(), static_cast<uint32_t>(b.size()), &r));
  EXPECT_EQ(r.dataLength, 5u);
}

}  // namespace
