/*
 * Checks the record's wire bytes, its change-bit rules and its parser against hand-built samples.
 * full and delta copy the returned bytes into a vector, because the record's buffer is only valid
 * until its next write. u16 and u32 build little-endian values byte by byte. The wire tests pin
 * exact bytes and sizes, and the setter tests pin when a change bit is set. The parse tests cover
 * a round trip, unknown tags, truncated or oversized fields in buffers of exact size, and text
 * termination.
 */
#include "PointerRecord.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes full(PointerRecord& r) {
  const std::uint8_t* p = nullptr;
  std::uint32_t n = 0;
  r.writeFull(&p, &n);
  return Bytes(p, p + n);
}

Bytes delta(PointerRecord& r) {
  const std::uint8_t* p = nullptr;
  std::uint32_t n = 0;
  r.writeDelta(&p, &n);
  return Bytes(p, p + n);
}

bool parse(PointerRecord& r, const Bytes& b) { return r.parse(b.data(), static_cast<std::uint32_t>(b.size())); }

// Little helpers to build samples by hand.
void u16(Bytes& b, unsigned v) {
  // Low byte first, matching the little-endian wire form.
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void u32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST(PointerRecordWire, NewRecordFullSampleIs76ZeroFields) {
  PointerRecord r;
  const Bytes want = {
      0x01, 0x00, 0x00, 0x00,                          // shape
      0x02, 0x00, 0x00, 0x00, 0x00,                    // colour
      0x04, 0x00, 0x00, 0x00, 0x00, 0x00,              // screen size
      0x08, 0x00, 0x00, 0x00, 0x00, 0x00,              // position
      0x10, 0x00, 0x00, 0x00,                          // buttons
      0x20, 0x00, 0x00, 0x00,                          // wheel
      0x40, 0x00, 0x00, 0x00,                          // status
      0x80, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,        // text: length 1, zero byte
      0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,              // origin
      0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0,              // size
      0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0,              // normalised position
      0x00, 0x08, 0x00, 0x00, 0x00, 0x00,              // user data: length 0
  };
  // 76 is the sum of the field sizes: 4 + 5 + 6 + 6 + 4 + 4 + 4 + 7 for the text + 10 + 10 + 10 +
  // 6 for the user data.
  const Bytes got = full(r);
  EXPECT_EQ(got.size(), PointerRecord::kFullSampleMinSize);
  EXPECT_EQ(got, want);
  // writeFull has already cleared the mask, so nothing is left for a delta.
  EXPECT_TRUE(delta(r).empty());
}

TEST(PointerRecordWire, MoveDeltaIs16Bytes) {
  PointerRecord r;
  r.setPosition(512, 384);
  r.setNormalizedPosition(0.5f, 0.5f);
  // 512 is 0x0200 and 384 is 0x0180, sent low byte first. Tag 0x0400 appears as 00 04, and 0.5f is
  // 0x3F000000.
  const Bytes want = {0x08, 0x00, 0x00, 0x02, 0x80, 0x01,                         // position
                      0x00, 0x04, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x3F};  // 0.5, 0.5
  EXPECT_EQ(delta(r), want);
  EXPECT_EQ(r.getChangeMask(), 0);
  EXPECT_TRUE(delta(r).empty());
}

TEST(PointerRecordWire, LocusOnDrawingWidth3GivesStatus3005) {
  PointerRecord r;
  r.setLocusOn(true);
  r.setDrawing(true);
  r.setLocusWidth(3);
  EXPECT_EQ(r.getStatus(), 0x3005);
  // Locus 0x0001, drawing 0x0004 and width 3 << 12 combine to 0x3005, sent as 05 30.
  EXPECT_EQ(delta(r), (Bytes{0x40, 0x00, 0x05, 0x30}));
}

TEST(PointerRecordWire, LongestFullSampleIs459Bytes) {
  PointerRecord r;
  r.setText(std::string(200, 'a').c_str());
  const std::vector<std::uint8_t> data(300, 7);
  r.setUserData(data.data(), 300);
  // The text is cut to 127 characters plus a zero, adding 127 bytes, and the data is clipped to
  // 256 bytes. 76 + 127 + 256 = 459.
  EXPECT_EQ(full(r).size(), PointerRecord::kFullSampleMaxSize);
}

TEST(PointerRecordSetters, EqualValuesMarkNothing) {
  PointerRecord r;
  const std::uint8_t black[3] = {0, 0, 0};
  r.setPointerShape(0);
  r.setPointerColor(black);
  r.setScreenSize(0, 0);
  r.setPosition(0, 0);
  r.setButtons(0);
  r.setWheel(0);
  r.setText("");
  r.setNormalizedOrigin(0, 0);
  r.setNormalizedSize(0, 0);
  r.setNormalizedPosition(0, 0);
  // Null with length 0 equals the stored empty data, so no bit is set.
  r.setUserData(nullptr, 0);
  r.setLocusOn(false);
  r.setLocusWidth(0);
  EXPECT_EQ(r.getChangeMask(), 0);
}

TEST(PointerRecordSetters, OneCoordinateMarksTheFieldAndDeltaCarriesBoth) {
  PointerRecord r;
  r.setPosition(10, 20);
  // Clears the mask, so the next check sees only the second call.
  delta(r);
  r.setPosition(11, 20);
  EXPECT_EQ(r.getChangeMask(), PointerFieldPosition);
  EXPECT_EQ(delta(r), (Bytes{0x08, 0x00, 11, 0, 20, 0}));
}

TEST(PointerRecordSetters, StatusBitSetTwiceMarksOnce) {
  PointerRecord r;
  r.setLocusOn(true);
  delta(r);
  r.setLocusOn(true);
  EXPECT_EQ(r.getChangeMask(), 0);
  r.setLocusWidth(10);
  r.setLocusOn(false);
  // Width 10 puts 0xA000 in the high bits, and turning the locus off removes bit 0x0001.
  EXPECT_EQ(r.getStatus(), 0xA000);
  EXPECT_EQ(r.getChangeMask(), PointerFieldStatus);
}

TEST(PointerRecordSetters, NanAlwaysDiffers) {
  PointerRecord r;
  r.setNormalizedPosition(NAN, 0);
  delta(r);
  r.setNormalizedPosition(NAN, 0);
  // NaN is never equal to the stored NaN, so the setter cannot skip it.
  EXPECT_EQ(r.getChangeMask(), PointerFieldNormalizedPosition);
}

TEST(PointerRecordSetters, LongTextIsCutAndKeepsCountingAsChange) {
  PointerRecord r;
  const std::string longText(300, 'x');
  r.setText(longText.c_str());
  EXPECT_EQ(std::string(r.getText()), std::string(127, 'x'));
  delta(r);
  // The stored copy is 127 characters, so the 300-character text compares unequal again and marks
  // the field.
  r.setText(longText.c_str());
  EXPECT_EQ(r.getChangeMask(), PointerFieldText);
  delta(r);
  r.setText(nullptr);
  EXPECT_EQ(r.getChangeMask(), 0);
  r.setText("ab");
  EXPECT_EQ(std::string(r.getText()), "ab");
}

TEST(PointerRecordSetters, UserDataIsClippedAndOversizeAlwaysChanges) {
  PointerRecord r;
  std::vector<std::uint8_t> data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  r.setUserData(data.data(), 300);
  EXPECT_EQ(r.getUserDataLength(), 256u);
  EXPECT_EQ(std::memcmp(r.getUserData(), data.data(), 256), 0);
  delta(r);
  // 256 equal bytes at the stored length match, so there is no change.
  r.setUserData(data.data(), 256);
  EXPECT_EQ(r.getChangeMask(), 0);
  // Length 300 differs from the stored 256 before clipping, so the field is marked even though the
  // stored bytes stay the same.
  r.setUserData(data.data(), 300);
  EXPECT_EQ(r.getChangeMask(), PointerFieldUserData);
}

// Every field set to something other than zero, written full, read back.
TEST(PointerRecordParse, FullSampleRoundTripsAndMarksNonZeroFields) {
  PointerRecord w;
  const std::uint8_t rgb[3] = {1, 2, 3};
  w.setPointerShape(-2);
  w.setPointerColor(rgb);
  w.setScreenSize(1280, 1024);
  w.setPosition(65526, 7);
  w.setButtons(5);
  w.setText("hello");
  w.setNormalizedOrigin(0.25f, 0);
  w.setNormalizedSize(0.5f, 1);
  w.setNormalizedPosition(0.5f, 0.75f);
  const std::uint8_t user[4] = {9, 0, 9, 0};
  w.setUserData(user, 4);
  w.setPhraseOn(true);

  PointerRecord r;
  EXPECT_TRUE(parse(r, full(w)));
  // The wheel stays 0, which equals the fresh reader's value, so it is the one field left
  // unmarked.
  EXPECT_EQ(r.getChangeMask(), 0x0FFF & ~PointerFieldWheel);
  EXPECT_EQ(r.getPointerShape(), -2);
  std::uint8_t got[3];
  r.getPointerColor(got);
  EXPECT_EQ(std::memcmp(got, rgb, 3), 0);
  std::uint16_t a = 0, b = 0;
  r.getScreenSize(&a, &b);
  EXPECT_EQ(a, 1280);
  EXPECT_EQ(b, 1024);
  r.getPosition(&a, &b);
  EXPECT_EQ(a, 65526);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(r.getButtons(), 5);
  EXPECT_STREQ(r.getText(), "hello");
  float x = 0, y = 0;
  r.getNormalizedPosition(&x, &y);
  EXPECT_EQ(x, 0.5f);
  EXPECT_EQ(y, 0.75f);
  ASSERT_EQ(r.getUserDataLength(), 4u);
  EXPECT_EQ(std::memcmp(r.getUserData(), user, 4), 0);
  EXPECT_EQ(r.getStatus(), PointerStatusPhraseOn);
  // The same sample again changes nothing; an empty one clears the mask only.
  EXPECT_TRUE(parse(r, full(w)));
  EXPECT_EQ(r.getChangeMask(), 0);
  w.setButtons(1);
  EXPECT_TRUE(parse(r, delta(w)));
  EXPECT_EQ(r.getChangeMask(), PointerFieldButtons);
  // An empty sample runs no loop iteration, so it only resets the mask.
  EXPECT_TRUE(parse(r, {}));
  EXPECT_EQ(r.getChangeMask(), 0);
  EXPECT_EQ(r.getButtons(), 1);
}

TEST(PointerRecordParse, UnknownTagIsSkippedAsTwoBytes) {
  PointerRecord r;
  Bytes b;
  // 0x2000 is no known tag, so only its two bytes are consumed and the next u16 is read as a tag.
  u16(b, 0x2000);
  u16(b, PointerFieldButtons);
  u16(b, 3);
  EXPECT_TRUE(parse(r, b));
  EXPECT_EQ(r.getButtons(), 3);
  EXPECT_EQ(r.getChangeMask(), PointerFieldButtons);
}

// Hostile samples: each row is a sample that must stop the parse at its bad
// field with the fields before it applied and nothing after it.
struct HostileCase {
  const char* what;
  Bytes sample;
  std::uint16_t mask;  // change mask afterwards
};

Bytes withButtons(Bytes tail) {
  Bytes b;
  u16(b, PointerFieldButtons);
  u16(b, 6);
  for (std::uint8_t byte : tail) b.push_back(byte);
  return b;
}

Bytes textField(std::uint32_t n, std::size_t bytes, char fill) {
  Bytes b;
  u16(b, PointerFieldText);
  u32(b, n);
  b.insert(b.end(), bytes, static_cast<std::uint8_t>(fill));
  return b;
}

Bytes userDataField(std::uint32_t n, std::size_t bytes) {
  Bytes b;
  u16(b, PointerFieldUserData);
  u32(b, n);
  b.insert(b.end(), bytes, 0x5A);
  return b;
}

// Each sample starts with a valid buttons field, hence PointerFieldButtons in the mask. Lengths
// above 128 or 256 fail at once; smaller lengths fail when read finds too few bytes.
std::vector<HostileCase> hostileCases() {
  return {
      {"lone byte after the last field", withButtons({0x10}), PointerFieldButtons},
      {"lone byte alone", {0x01}, 0},
      {"u16 value cut short", withButtons({0x01, 0x00, 0x07}), PointerFieldButtons},
      {"second coordinate missing", withButtons({0x08, 0x00, 0x01, 0x00}), PointerFieldButtons},
      {"colour cut short", withButtons({0x02, 0x00, 1, 2}), PointerFieldButtons},
      {"float pair cut short", withButtons({0x00, 0x04, 0, 0, 0, 0x3F, 0}), PointerFieldButtons},
      {"text length missing", withButtons({0x80, 0x00, 5, 0}), PointerFieldButtons},
      {"text length past the end", withButtons(textField(10, 4, 'a')), PointerFieldButtons},
      {"text length far past the end", withButtons(textField(0xFFFFFFFF, 4, 'a')), PointerFieldButtons},
      {"text longer than its buffer", withButtons(textField(129, 129, 'a')), PointerFieldButtons},
      {"user data length past the end", withButtons(userDataField(100, 99)), PointerFieldButtons},
      {"user data longer than its buffer", withButtons(userDataField(257, 257)), PointerFieldButtons},
      {"user data length huge", withButtons(userDataField(0x80000000u, 8)), PointerFieldButtons},
  };
}

TEST(PointerRecordParse, HostileSamplesStopAtTheBadField) {
  for (const HostileCase& c : hostileCases()) {
    SCOPED_TRACE(c.what);
    PointerRecord r;
    // The sample lives in a buffer of exactly its size, so the sanitizers
    // catch any read past it.
    std::vector<std::uint8_t> exact(c.sample);
    exact.shrink_to_fit();
    EXPECT_FALSE(r.parse(exact.data(), static_cast<std::uint32_t>(exact.size())));
    EXPECT_EQ(r.getChangeMask(), c.mask);
    EXPECT_STREQ(r.getText(), "");
    EXPECT_EQ(r.getUserDataLength(), 0u);
    // Still the minimum size, so neither text nor user data picked up anything from the bad field.
    EXPECT_EQ(full(r).size(), PointerRecord::kFullSampleMinSize);
  }
}

TEST(PointerRecordParse, FieldsAfterTheBadOneAreNotApplied) {
  PointerRecord r;
  // Length 200 exceeds 128, so the buttons field after it is never reached.
  Bytes b = textField(200, 200, 'a');
  u16(b, PointerFieldButtons);
  u16(b, 9);
  EXPECT_FALSE(parse(r, b));
  EXPECT_EQ(r.getButtons(), 0);
}

// A position counts once one came, 0, 0 (the value a fresh record holds)
// included; a sample of other fields gives none.
TEST(PointerRecordParse, APositionIsKnownOnceOneCame) {
  PointerRecord sender;
  sender.setButtons(1);
  // The delta carries only the buttons field, so it sets no normalised position.
  const Bytes buttons = delta(sender);
  sender.setNormalizedPosition(0, 0);
  const Bytes origin = full(sender);
  PointerRecord r;
  EXPECT_FALSE(r.hasNormalizedPosition());
  EXPECT_TRUE(parse(r, buttons));
  EXPECT_FALSE(r.hasNormalizedPosition());
  EXPECT_TRUE(parse(r, origin));
  EXPECT_TRUE(r.hasNormalizedPosition());
  // The received 0, 0 equals the stored 0, 0, so no change bit is set, yet the flag is set.
  EXPECT_EQ(r.getChangeMask() & PointerFieldNormalizedPosition, 0);
}

struct TextCase {
  const char* what;
  Bytes sample;
  std::string text;
};

TEST(PointerRecordParse, ReceivedTextsAreAlwaysTerminated) {
  // All 128 bytes arrive; parseField then overwrites the last with a zero, leaving 127 'b'.
  Bytes noZero = textField(128, 128, 'b');
  Bytes shortNoZero = textField(3, 3, 'c');
  Bytes empty = textField(0, 0, 'd');
  // The length is 4 but the bytes are added below: x, 0, y, 0, stored as "x".
  Bytes embedded = textField(4, 0, 'e');
  embedded.insert(embedded.end(), {'x', 0, 'y', 0});
  const TextCase cases[] = {
      {"128 bytes without a zero", noZero, std::string(127, 'b')},
      {"3 bytes without a zero", shortNoZero, "ccc"},
      {"length 0", empty, ""},
      {"zero inside", embedded, "x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    PointerRecord r;
    // A non-empty earlier text makes even the empty case a real change, so each case shows the
    // stored value being replaced.
    r.setText("previous");
    EXPECT_TRUE(parse(r, c.sample));
    EXPECT_EQ(std::string(r.getText()), c.text);
    EXPECT_LT(std::strlen(r.getText()), PointerRecord::kTextSize);
  }
}

}  // namespace
