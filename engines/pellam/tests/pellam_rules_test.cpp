// The engine's pure rules, by table: the status values it accepts, the
// sender's liveness, the caption, the pointer ports, the automatic pointer
// set-up, what the capture filter is told and where pointers land.
#include "pellam_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "pellam_settings_file.h"
#include "rmilink/rmi_codec.h"

using namespace pellam;

namespace {

// Every field of this record passes the check (the first assertion below shows it), so a case that
// spoils one field can expect the returned mask to hold that field's bit and no other.
Heralda goodRecord() {
  Heralda r;
  r.focusDisplay = 2;
  r.partialZoomOutputVideoResolution = 16;
  r.bulgelensOutputVideoResolution = 15;
  r.bulgelensMaskType = 1;
  r.bulgelensMaskWidth = 128;
  r.bulgelensMaskHeight = 96;
  r.imageCompoundMainVideoResolution = 0;
  r.imageCompoundMaskType = 2;
  r.imageCompoundBlendingType = 1;
  r.multicastAddress = "239.1.2.3";
  return r;
}

// invalidStatusFields answers with a bit mask of the fields out of range: zero for a good record,
// and each spoiled field's own bit, compared whole, so a bad field never marks a neighbour as
// well.
TEST(StatusFields, HostileValuesAreNamed) {
  EXPECT_EQ(invalidStatusFields(goodRecord()), 0u);
  // A main video size given as width and height together passes from 1 x 1 up to 4096 x 4096,
  // padded widths such as 401 included; the 4097 case below is refused, so 4096 is the widest
  // accepted.
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{401, 299}, std::pair{4096, 4096}}) {
    Heralda sized = goodRecord();
    sized.imageCompoundMainVideoWidth = w;
    sized.imageCompoundMainVideoHeight = h;
    EXPECT_EQ(invalidStatusFields(sized), 0u) << w << "x" << h;
  }
  // One spoiled field per row: a name for the failure message, the change to a good record, and
  // the bit expected alone.
  const struct {
    const char* what;
    void (*spoil)(Heralda&);
    unsigned bit;
  } cases[] = {
      {"focus display 7", [](Heralda& r) { r.focusDisplay = 7; }, HeraldaFocusDisplayBit},
      {"focus display -1", [](Heralda& r) { r.focusDisplay = -1; }, HeraldaFocusDisplayBit},
      {"partial zoom size 17", [](Heralda& r) { r.partialZoomOutputVideoResolution = 17; },
       HeraldaPartialZoomOutputVideoResolutionBit},
      {"zoom size Through", [](Heralda& r) { r.bulgelensOutputVideoResolution = 16; },
       HeraldaBulgelensOutputVideoResolutionBit},
      {"zoom size negative", [](Heralda& r) { r.bulgelensOutputVideoResolution = -5; },
       HeraldaBulgelensOutputVideoResolutionBit},
      {"zoom mask checkers", [](Heralda& r) { r.bulgelensMaskType = 2; }, HeraldaBulgelensMaskTypeBit},
      {"zoom mask width 0", [](Heralda& r) { r.bulgelensMaskWidth = 0; }, HeraldaBulgelensMaskWidthBit},
      {"zoom mask width huge", [](Heralda& r) { r.bulgelensMaskWidth = 100000; }, HeraldaBulgelensMaskWidthBit},
      {"zoom mask height negative", [](Heralda& r) { r.bulgelensMaskHeight = -48; }, HeraldaBulgelensMaskHeightBit},
      {"overlay size min int", [](Heralda& r) { r.imageCompoundMainVideoResolution = INT32_MIN; },
       HeraldaImageCompoundMainVideoResolutionBit},
      {"overlay width without height", [](Heralda& r) { r.imageCompoundMainVideoWidth = 400; },
       HeraldaImageCompoundMainVideoSizeBit},
      {"overlay height negative",
       [](Heralda& r) { r.imageCompoundMainVideoWidth = 400, r.imageCompoundMainVideoHeight = -300; },
       HeraldaImageCompoundMainVideoSizeBit},
      {"overlay width past the largest",
       [](Heralda& r) { r.imageCompoundMainVideoWidth = 4097, r.imageCompoundMainVideoHeight = 300; },
       HeraldaImageCompoundMainVideoSizeBit},
      {"overlay mask 3", [](Heralda& r) { r.imageCompoundMaskType = 3; }, HeraldaImageCompoundMaskTypeBit},
      {"blending 2", [](Heralda& r) { r.imageCompoundBlendingType = 2; }, HeraldaImageCompoundBlendingTypeBit},
      {"empty address", [](Heralda& r) { r.multicastAddress = ""; }, HeraldaMulticastAddressBit},
      {"unicast address", [](Heralda& r) { r.multicastAddress = "198.18.0.1"; }, HeraldaMulticastAddressBit},
      {"host name", [](Heralda& r) { r.multicastAddress = "example.com"; }, HeraldaMulticastAddressBit},
  };
  // Each row starts again from a good record, so the changes never add up and a wrong bit points
  // at one row.
  for (const auto& c : cases) {
    Heralda r = goodRecord();
    c.spoil(r);
    EXPECT_EQ(invalidStatusFields(r), c.bit) << c.what;
  }
}

TEST(StatusFields, MulticastGroups) {
  const struct {
    const char* address;
    bool group;
  } cases[] = {{"224.0.1.0", true},    {"239.255.255.254", true}, {"234.5.6.7", true},
               {"223.255.255.255", false}, {"240.0.0.1", false},  {"ff15::1", true},
               {"fd42::1", false},     {"234.5.6", false},        {" 234.5.6.7", false},
               {"", false},            {"2147483647", false},     {"5abc", false}};
  for (const auto& c : cases) EXPECT_EQ(rmilink::isMulticastAddress(c.address), c.group) << c.address;
}

// Read as now, last heard and lifetime, the sender is present while now minus last heard is below
// the lifetime: 7999 - 5000 = 2999 is below 3000 and present, while 8000 - 5000 = 3000 is not.
TEST(SenderLiveness, PresentForLessThanTheLifetime) {
  EXPECT_FALSE(senderPresent(5000, kNever, 3000)) << "nothing heard yet";
  EXPECT_TRUE(senderPresent(5000, 5000, 3000));
  EXPECT_TRUE(senderPresent(7999, 5000, 3000));
  EXPECT_FALSE(senderPresent(8000, 5000, 3000));
  EXPECT_FALSE(senderPresent(100000, 5000, 3000));
}

// The field is first filled with 'x', then starts with "Hello", a zero and more bytes, so the
// caption stops at the first zero, at the received length, or at the field's size, whichever comes
// first. A null field or a length of 0 gives an empty caption.
TEST(Caption, ReadOnlyUpToTheLengthAndTheField) {
  unsigned char field[80];
  std::memset(field, 'x', sizeof field);
  std::memcpy(field, "Hello\0garbage", 13);
  EXPECT_STREQ(captionText(field, 64).c_str(), "Hello");
  EXPECT_STREQ(captionText(field, 3).c_str(), "Hel") << "cut at the received length";
  std::memset(field, 'y', sizeof field);
  EXPECT_EQ(captionText(field, 80).length(), engines::kCaptionUserDataSize) << "no zero: the field's 64 bytes";
  EXPECT_TRUE(captionText(field, 0).isEmpty());
  EXPECT_TRUE(captionText(nullptr, 64).isEmpty());
  field[0] = 0;
  EXPECT_TRUE(captionText(field, 64).isEmpty()) << "an empty caption clears it";
}

// The font size steps up at the video widths 320, 640, 1080 and 1600: 10 below 320, then 16, 18,
// 20 and 22; both sides of each step are checked.
TEST(Caption, FontSizeByVideoWidth) {
  const unsigned cases[][2] = {{0, 10},    {100, 10},  {127, 10},  {128, 10},  {176, 10},  {319, 10},
                               {320, 16},  {352, 16},  {639, 16},  {640, 18},  {720, 18},  {1024, 18},
                               {1079, 18}, {1080, 20}, {1280, 20}, {1599, 20}, {1600, 22}, {4096, 22}};
  for (const auto& c : cases) EXPECT_EQ(captionFontSize(c[0]), c[1]) << c[0];
}

// With the own port 8305, 8400, 8299, 8399 and -1 fall out of range, the second 8301 is a repeat
// and 8305 is the engine's own. What remains keeps its first order: 8301, 8398, 8300. A null array
// gives nothing, whatever count comes with it.
TEST(PointerPorts, OnlyOtherPortsInRange) {
  const int values[] = {8301, 8400, 8299, 8399, 8398, 8301, 8305, 8300, -1};
  EXPECT_EQ(otherPointerPorts(values, std::size(values), 8305), (std::vector<int>{8301, 8398, 8300}));
  EXPECT_TRUE(otherPointerPorts(nullptr, 5, 8300).empty());
  // The ports 8300 to 8398 are 99 distinct values, each added twice; dropping the repeats and the
  // own 8350 leaves 98.
  std::vector<int> many;
  for (int p = 8300; p < 8399; ++p) many.push_back(p);
  for (int p = 8300; p < 8399; ++p) many.push_back(p);
  const std::vector<int> capped = otherPointerPorts(many.data(), static_cast<unsigned>(many.size()), 8350);
  EXPECT_EQ(capped.size(), kMaxParticipants - 1) << "99 participants at most, the own one included";
}

// Port 8305 sets the general, locus and raise pointers and gives each slot a shape and colour,
// while the slots' phrases are kept as they were.
TEST(AutomaticSetup, Port8305) {
  PointerSettings s = PointerSettings::defaults();
  setupAutomatically(s, 8305);
  EXPECT_EQ(s.generalPointer, 6);
  EXPECT_EQ(s.locusPointer, 9);
  EXPECT_EQ(s.raisePointer, 12);
  EXPECT_EQ(s.slots[0].shape, 5);
  EXPECT_EQ(s.slots[0].colour, (std::array<unsigned char, 3>{255, 170, 255}));
  EXPECT_EQ(s.slots[1].shape, 8);
  EXPECT_EQ(s.slots[1].colour, (std::array<unsigned char, 3>{255, 255, 170}));
  const int raiseShapes[] = {10, 11, 9, 10, 11};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(s.slots[2 + j].shape, raiseShapes[j]) << "raise " << j;
    EXPECT_EQ(s.slots[2 + j].colour, (std::array<unsigned char, 3>{170, 255, 255}));
  }
  EXPECT_STREQ(s.slots[2].phrase.c_str(), "Kestova") << "phrases stay";
}

// Port 8300 gives slot 0 shape 0 in grey. Each neighbouring pair of ports, from 8300/8301 up to
// 8304/8305, gives different shapes in slots 0 and 1.
TEST(AutomaticSetup, Port8300AndNeighbours) {
  PointerSettings s = PointerSettings::defaults();
  setupAutomatically(s, 8300);
  EXPECT_EQ(s.slots[0].shape, 0);
  EXPECT_EQ(s.slots[0].colour, (std::array<unsigned char, 3>{170, 170, 170}));
  for (int port = 8300; port < 8305; ++port) {
    PointerSettings a = PointerSettings::defaults(), b = PointerSettings::defaults();
    setupAutomatically(a, port);
    setupAutomatically(b, port + 1);
    EXPECT_NE(a.slots[0].shape, b.slots[0].shape) << port;
    EXPECT_NE(a.slots[1].shape, b.slots[1].shape) << port;
  }
}

// From the defaults, item 0 shows on button 0 styled, and item 1 shows on no button. Items 2
// onward take one button bit each (item 2 gets 1, item 3 gets 2, item 4 gets 4) and all show shape
// 9 with no phrase.
TEST(CapturePlan, DefaultsShowRaiseItemsOnButtons) {
  const CapturePlan plan = capturePlan(PointerSettings::defaults());
  EXPECT_EQ(plan.items[0].showButton, 0);
  EXPECT_TRUE(plan.items[0].styled);
  EXPECT_EQ(plan.items[0].shape, 0);
  EXPECT_TRUE(plan.items[0].phrase.isEmpty());
  EXPECT_FALSE(plan.locusOn);
  EXPECT_EQ(plan.items[1].showButton, kNoButtons);
  for (int i = 2; i < kSlots; ++i) {
    EXPECT_EQ(plan.items[static_cast<std::size_t>(i)].showButton, 1 << (i - 2));
    EXPECT_EQ(plan.items[static_cast<std::size_t>(i)].shape, 9) << "the selector, not the slot";
    EXPECT_TRUE(plan.items[static_cast<std::size_t>(i)].phrase.isEmpty());
  }
}

// The detail choices make the plan take each slot's own shape, phrase and colour. Slot 1 drives
// the locus, which shares button 1 with item 2, and item 2 keeps slot 2's default phrase.
TEST(CapturePlan, DetailUsesTheSlotsAndSwitchesOff) {
  PointerSettings s = PointerSettings::defaults();
  s.generalPointer = kGeneralDetail;
  s.raisePointer = kRaiseDetail;
  s.drawLocusOn = true;
  s.locusPointer = kLocusDetail;
  s.slots[0].shape = 3;
  s.slots[0].phrase = "me";
  s.slots[1].shape = 7;
  s.slots[1].phrase = "draw";
  s.slots[1].colour = {1, 2, 3};
  CapturePlan plan = capturePlan(s);
  EXPECT_EQ(plan.items[0].shape, 3);
  EXPECT_STREQ(plan.items[0].phrase.c_str(), "me");
  EXPECT_TRUE(plan.locusOn);
  EXPECT_EQ(plan.items[1].showButton, 1) << "locus and Raise1 both on button 1";
  EXPECT_EQ(plan.items[2].showButton, 1);
  EXPECT_STREQ(plan.items[1].phrase.c_str(), "draw");
  EXPECT_EQ(plan.locusShape, 7);
  EXPECT_EQ(plan.locusColour, (std::array<unsigned char, 3>{1, 2, 3}));
  EXPECT_STREQ(plan.items[2].phrase.c_str(), "Kestova");

  // With raise and locus switched off, the locus and every item after the first get no button and
  // no styling, so the pointer keeps its own shapes and colours.
  s.raiseOn = false;
  s.drawLocusOn = false;
  plan = capturePlan(s);
  EXPECT_FALSE(plan.locusOn);
  EXPECT_FALSE(plan.locusStyled) << "shapes and colours untouched";
  for (int i = 1; i < kSlots; ++i) {
    EXPECT_EQ(plan.items[static_cast<std::size_t>(i)].showButton, kNoButtons);
    EXPECT_FALSE(plan.items[static_cast<std::size_t>(i)].styled);
  }
}

// Coordinate 0 maps onto the desktop: the mixer and the region both take the video's size at
// origin 0, and the window is ignored.
TEST(PointerRegion, DesktopAndVideoWindow) {
  PointerRegion r = pointerRegion(0, 50, 60, 200, 100, 352, 288, 1280, 1024);
  EXPECT_FLOAT_EQ(r.mixerWidth, 352);
  EXPECT_FLOAT_EQ(r.mixerHeight, 288);
  EXPECT_FLOAT_EQ(r.originX, 0);
  EXPECT_FLOAT_EQ(r.sizeWidth, 352);
  EXPECT_FLOAT_EQ(r.sizeHeight, 288);

  // A 176 x 144 window at (100, 50) showing a 352 x 288 video: twice the scale.
  r = pointerRegion(1, 100, 50, 176, 144, 352, 288, 1280, 1024);
  EXPECT_FLOAT_EQ(r.originX, -200);
  EXPECT_FLOAT_EQ(r.originY, -100);
  EXPECT_FLOAT_EQ(r.sizeWidth, 2560);
  EXPECT_FLOAT_EQ(r.sizeHeight, 2048);
  // The desktop position (100 + 10, 50 + 20) lands on video pixel (20, 40).
  EXPECT_FLOAT_EQ(110.0f / 1280 * r.sizeWidth + r.originX, 20);
  EXPECT_FLOAT_EQ(70.0f / 1024 * r.sizeHeight + r.originY, 40);

  // A 0 x 0 window is taken as 1 x 1, so the scale is 352 and the width becomes 352 * 1280.
  r = pointerRegion(1, 0, 0, 0, 0, 352, 288, 1280, 1024);
  EXPECT_FLOAT_EQ(r.sizeWidth, 352 * 1280) << "a window of no size counts as 1 x 1";
}

// An ASCII phrase is cut at exactly kMaxPhraseBytes. Sixty three-byte characters make 180 bytes,
// and the cut drops the character the limit falls inside rather than split it, leaving 42 whole
// characters.
TEST(Phrases, CutAtACharacterBoundary) {
  EXPECT_STREQ(limitedPhrase("short").c_str(), "short");
  const std::string ascii(200, 'a');
  EXPECT_EQ(limitedPhrase(ascii.c_str()).length(), kMaxPhraseBytes);
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += "\xE3\x83\xBB";  // three bytes each
  const koString cut = limitedPhrase(wide.c_str());
  EXPECT_EQ(cut.length(), 126u) << "42 whole characters";
}

}  // namespace
