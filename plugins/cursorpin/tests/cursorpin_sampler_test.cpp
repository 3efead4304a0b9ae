/*
 * Exercises the cursorpin sampler with no real pointer: the fixture's FakeMice lists one scripted
 * FakeMouse on a 1024 x 768 screen, sampleAt pushes one mouse state and samples it, and parsed
 * writes a full record and parses it back into a PointerRecord for checking. The tests cover
 * defaults and clamped setters, the phrase list's limits, which shape, text and status bits a
 * sampling picks from the buttons held, how the position is normalised, when a sampling counts as
 * a change, and the saved stream's layout together with the bounds Load enforces before it applies
 * anything.
 */
#include "cursorpin_sampler.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "com_ptr.h"
#include "fake_mice.h"
#include "memory_stream.h"
#include "stream_io.h"
#include "test_sampler.h"

using platform::com::MemoryStream;
using platform::input::FakeMouse;
using platform::input::MouseState;

namespace {

// A sampler over one scripted mouse on a 1024 x 768 screen.
class SamplerTest : public ::testing::Test {
 protected:
  // Samples with the pointer at x, y and `buttons` held.
  bool sampleAt(int x, int y, std::uint8_t buttons = 0) {
    // made.at(0) throws if no mouse was listed.
    mice.made.at(0)->push({MouseState{x, y, buttons, 0}});
    return sampler.sample();
  }
  PointerRecord& parsed() {
    std::uint8_t buffer[PointerRecord::kFullSampleMaxSize];
    std::uint32_t n = 0;
    // false asks for a full record rather than a delta.
    sampler.writeSample(false, buffer, &n);
    EXPECT_TRUE(record.parse(buffer, n));
    return record;
  }

  // Declared before the sampler so the fake mouse is already listed when the sampler is
  // constructed.
  FakeMice mice{1};
  TestSampler sampler;
  PointerRecord record;
};

// Default period 30, each colour byte 255 (the three sum to 765), size 1, draw button 1, erase
// button 2, width 1.
TEST_F(SamplerTest, DefaultsAndBoundedSetters) {
  std::uint32_t period = 0;
  sampler.getOutputMinimumPeriod(&period);
  EXPECT_EQ(period, 30u);
  std::uint8_t rgb[3] = {};
  sampler.getPointerColor(rgb);
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);
  float w = 0, h = 0;
  sampler.getNormalizedSize(&w, &h);
  EXPECT_EQ(w, 1.0f);
  std::uint16_t draw = 0, erase = 0, width = 0;
  sampler.getLocusDrawButton(&draw);
  sampler.getLocusEraseButton(&erase);
  sampler.getLocusWidth(&width);
  EXPECT_EQ(draw, 1);
  EXPECT_EQ(erase, 2);
  EXPECT_EQ(width, 1);

  // Each pair is the value set and the value read back: 0 becomes 1, 250 becomes 100, and 50 is
  // kept.
  const std::uint32_t periods[][2] = {{0, 1}, {250, 100}, {50, 50}};
  for (const auto& p : periods) {
    sampler.setOutputMinimumPeriod(p[0]);
    sampler.getOutputMinimumPeriod(&period);
    EXPECT_EQ(period, p[1]);
  }
  // Width 11 is stored as 10, while 0 is kept.
  sampler.setLocusWidth(11);
  sampler.getLocusWidth(&width);
  EXPECT_EQ(width, 10);
  sampler.setLocusWidth(0);
  sampler.getLocusWidth(&width);
  EXPECT_EQ(width, 0);
}

TEST_F(SamplerTest, PhraseListIsCappedAndIndexesOutOfRangeAreIgnored) {
  sampler.setNumPhrases(3);
  std::uint32_t n = 0;
  sampler.getNumPhrases(&n);
  EXPECT_EQ(n, 3u);
  std::uint8_t rgb[3] = {};
  sampler.getPhraseShowPointerColor(2, rgb);
  // A phrase added by setNumPhrases starts with blue at 255.
  EXPECT_EQ(rgb[2], 255);  // a default phrase
  sampler.removePhrase(0);
  sampler.getNumPhrases(&n);
  EXPECT_EQ(n, 2u);

  char buffer[128];
  std::memset(buffer, 'z', sizeof buffer);
  // After removePhrase(0) the count is 2, so index 2 is out of range and the buffer keeps its 'z'.
  sampler.getPhrase(2, buffer);  // equal to the count: untouched
  EXPECT_EQ(buffer[0], 'z');
  // 200 characters are cut to 127, leaving room for the terminator in a 128-byte buffer; a null
  // text is stored as empty.
  sampler.setPhrase(1, std::string(200, 'p').c_str());
  sampler.getPhrase(1, buffer);
  EXPECT_EQ(std::string(buffer), std::string(127, 'p'));
  sampler.setPhrase(1, nullptr);
  sampler.getPhrase(1, buffer);
  EXPECT_STREQ(buffer, "");

  // The count is capped at kMaxPhrases, and addPhrase at the cap adds nothing.
  sampler.setNumPhrases(4000000000u);
  sampler.getNumPhrases(&n);
  EXPECT_EQ(n, CursorpinSampler::kMaxPhrases);
  sampler.addPhrase();
  sampler.getNumPhrases(&n);
  EXPECT_EQ(n, CursorpinSampler::kMaxPhrases);

  std::vector<std::uint8_t> data(300, 1), out(256);
  // User data longer than 256 bytes is cut to 256.
  sampler.setUserData(data.data(), 300);
  std::uint32_t length = 0;
  sampler.getUserData(out.data(), &length);
  EXPECT_EQ(length, 256u);
}

TEST_F(SamplerTest, WithoutAMouseNothingIsRead) {
  // Installed after the fixture's lister, so alone lists zero mice while the fixture's sampler
  // keeps its own.
  FakeMice none(0);
  TestSampler alone;
  EXPECT_FALSE(alone.hasMouse());
  EXPECT_FALSE(alone.sample());
  std::uint8_t buffer[PointerRecord::kFullSampleMaxSize];
  std::uint32_t n = 0;
  alone.writeSample(false, buffer, &n);
  // Without a mouse the written record is the zero record of minimum size.
  EXPECT_EQ(n, PointerRecord::kFullSampleMinSize);  // the zero record
}

// Which shape, colour and text a sampling picks, by buttons held.
struct PickCase {
  const char* what;
  bool showPhrase;
  bool drawLocus;
  std::uint8_t buttons;
  std::int16_t shape;
  const char* text;
  // The top four bits of the status carry the locus width, so they are compared separately.
  std::uint16_t statusBits;  // without the width
};

TEST_F(SamplerTest, PhrasesAndLocusPickShapeColourAndText) {
  // Phrase 0 shows on the first button, phrase 1 on the first button too, phrase 2 with no button.
  sampler.setNumPhrases(3);
  const std::uint16_t show[3] = {1, 1, 0};
  const char* texts[3] = {"first", "second", "idle"};
  for (std::uint32_t i = 0; i < 3; ++i) {
    sampler.setPhraseShowButton(i, show[i]);
    sampler.setPhrase(i, texts[i]);
    sampler.setPhraseShowPointerShape(i, static_cast<std::int16_t>(10 + i));
  }
  sampler.setLocusDrawPointerShape(4);
  sampler.setPointerShape(1);
  // Button 1 matches phrases 0 and 1 and the earlier one wins; a mask 0 phrase matches only when
  // no button is held; the erasing bit is set whenever the locus is off, or when the erase button
  // is held; the draw shape outranks the phrase shape while the phrase text stays.
  const PickCase cases[] = {
      {"nothing on: plain pointer, erasing", false, false, 1, 1, "", PointerStatusErasing},
      {"earlier phrase wins", true, false, 1, 10, "first", PointerStatusPhraseOn | PointerStatusErasing | PointerStatusPhraseMatched},
      {"mask 0 shows with no button", true, false, 0, 12, "idle", PointerStatusPhraseOn | PointerStatusErasing | PointerStatusPhraseMatched},
      {"no phrase matches", true, false, 2, 1, "", PointerStatusPhraseOn | PointerStatusErasing},
      {"locus draw outranks the phrase, text stays", true, true, 1, 4, "first",
       PointerStatusLocusOn | PointerStatusPhraseOn | PointerStatusDrawing | PointerStatusPhraseMatched},
      {"locus erase button", false, true, 2, 1, "", PointerStatusLocusOn | PointerStatusErasing},
      {"locus on, other buttons", false, true, 4, 1, "", PointerStatusLocusOn},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.what);
    sampler.setShowPhraseOn(c.showPhrase);
    sampler.setDrawLocusOn(c.drawLocus);
    sampleAt(0, 0, c.buttons);
    const PointerRecord& r = parsed();
    EXPECT_EQ(r.getPointerShape(), c.shape);
    EXPECT_STREQ(r.getText(), c.text);
    // 0x0FFF keeps the low twelve bits, leaving out the width.
    EXPECT_EQ(r.getStatus() & 0x0FFF, c.statusBits);
    EXPECT_EQ(r.getStatus() >> 12, 1);  // default width
    EXPECT_EQ(r.getButtons(), c.buttons);
  }
}

TEST_F(SamplerTest, DrawAndEraseOnTheSameButtonsSetBoth) {
  sampler.setDrawLocusOn(true);
  // With the erase button made 1, the same as the draw button, holding button 1 sets both bits.
  sampler.setLocusEraseButton(1);
  sampleAt(0, 0, 1);
  EXPECT_EQ(parsed().getStatus() & (PointerStatusDrawing | PointerStatusErasing),
            PointerStatusDrawing | PointerStatusErasing);
}

struct NormCase {
  const char* what;
  int x;
  int screenWidth;
  float originX, sizeW;
  float want;
};

// The value read is origin + (x / screenWidth) * size: 0.25 + 0.5 * 0.5 = 0.5; at -10 the position
// is read as an unsigned 16-bit value, 65526, giving 65526 / 1024; at 1024 with size 3e38 it is 0
// + 1 * 3e38.
TEST_F(SamplerTest, NormalisesThePosition) {
  const NormCase cases[] = {
      {"half the screen", 512, 1024, 0, 1, 0.5f},
      {"scaled and moved", 512, 1024, 0.25f, 0.5f, 0.5f},
      {"left of the primary monitor", -10, 1024, 0, 1, 65526.0f / 1024},
      {"huge size is kept within float range", 1024, 1024, 0, 3e38f, 3e38f},
  };
  for (const NormCase& c : cases) {
    SCOPED_TRACE(c.what);
    mice.made.at(0)->setScreenSize({c.screenWidth, 768});
    sampler.setNormalizedOrigin(c.originX, 0);
    sampler.setNormalizedSize(c.sizeW, 1);
    sampleAt(c.x, 384);
    float x = 0, y = 0;
    sampler.getNormalizedCursorpin(&x, &y);
    EXPECT_FLOAT_EQ(x, c.want);
    EXPECT_FLOAT_EQ(y, 0.5f);
    std::uint16_t px = 0, py = 0;
    sampler.getCursorpin(&px, &py);
    // The raw position is the pointer's x cast to 16 bits, so -10 reads as 65526.
    EXPECT_EQ(px, static_cast<std::uint16_t>(c.x));
  }
}

TEST_F(SamplerTest, AnUnknownScreenSizeKeepsThePreviousNormalisedPosition) {
  sampleAt(256, 384);
  // A 0 x 0 screen leaves the earlier 256 / 1024 = 0.25 and 384 / 768 = 0.5 in place.
  mice.made.at(0)->setScreenSize({0, 0});
  sampleAt(512, 100);
  float x = 0, y = 0;
  sampler.getNormalizedCursorpin(&x, &y);
  EXPECT_EQ(x, 0.25f);
  EXPECT_EQ(y, 0.5f);
}

TEST_F(SamplerTest, UnchangedSamplingsReportNoChange) {
  EXPECT_TRUE(sampleAt(10, 10));
  std::uint8_t buffer[PointerRecord::kFullSampleMaxSize];
  std::uint32_t n = 0;
  sampler.setRunning(true);
  EXPECT_FALSE(sampler.writeSample(true, buffer, &n));  // a delta
  // A sampling with the same position and buttons reports no change; moving to x 11 does.
  EXPECT_FALSE(sampleAt(10, 10));
  EXPECT_TRUE(sampleAt(11, 10));
  EXPECT_FALSE(sampler.writeSample(true, buffer, &n));
  // Only the position and normalised position changed, so the delta holds 16 bytes.
  EXPECT_EQ(n, 16u);  // position and normalised position
}

// Persistence.

std::vector<std::uint8_t> save(CursorpinSampler& s) {
  platform::com::ComPtr<MemoryStream> stream;
  stream.attach(MemoryStream::create());
  EXPECT_EQ(s.Save(stream.get(), TRUE), S_OK);
  return stream->bytes();
}

HRESULT load(CursorpinSampler& s, std::vector<std::uint8_t> bytes) {
  platform::com::ComPtr<MemoryStream> stream;
  stream.attach(MemoryStream::create(std::move(bytes)));
  return s.Load(stream.get());
}

TEST_F(SamplerTest, SavesAndLoadsEverySetting) {
  const std::vector<std::uint8_t> empty = save(sampler);
  // A 24-byte stamp, then 48 bytes of settings with no phrases and no user data; offsets 0 to 43
  // are settings and the phrase count, followed by the 4-byte user data length.
  EXPECT_EQ(empty.size(), 24u + 48u);
  ULARGE_INTEGER max{};
  sampler.GetSizeMax(&max);
  EXPECT_EQ(max.QuadPart, 24u + 13542u);
  EXPECT_EQ(sampler.IsDirty(), S_FALSE);

  const std::uint8_t red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
  sampler.setOutputMinimumPeriod(50);
  sampler.setPointerShape(7);
  sampler.setPointerColor(red);
  sampler.setNormalizedOrigin(0.125f, 0.25f);
  sampler.setNormalizedSize(2, 3);
  sampler.setDrawLocusOn(true);
  sampler.setShowPhraseOn(true);
  sampler.setLocusDrawButton(3);
  sampler.setLocusEraseButton(4);
  sampler.setLocusDrawPointerShape(5);
  sampler.setLocusDrawPointerColor(green);
  sampler.setLocusEdgingOn(true);
  sampler.setLocusBrokenLineOn(true);
  sampler.setLocusWidth(9);
  sampler.setNumPhrases(2);
  sampler.setPhrase(1, "hello");
  sampler.setPhraseShowButton(1, 6);
  const std::uint8_t user[5] = {1, 2, 3, 4, 5};
  sampler.setUserData(user, 5);
  const std::vector<std::uint8_t> bytes = save(sampler);
  // Each phrase adds 135 bytes and the user data adds its raw length: 24 + 48 + 270 + 5 = 347.
  EXPECT_EQ(bytes.size(), 24u + 48u + 2 * 135u + 5u);

  FakeMice none(0);
  TestSampler copy;
  // Loading the bytes and saving again gives identical bytes, so every setting survives the round
  // trip.
  ASSERT_EQ(load(copy, bytes), S_OK);
  EXPECT_EQ(save(copy), bytes);
  char text[128];
  copy.getPhrase(1, text);
  EXPECT_STREQ(text, "hello");
}

// A saved stream with one field replaced; offsets count from the stamp's end.
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> bytes, std::size_t offset, std::vector<std::uint8_t> with) {
  // bytes.at throws if the patch would reach past the end.
  for (std::size_t i = 0; i < with.size(); ++i) bytes.at(24 + offset + i) = with[i];
  return bytes;
}

TEST_F(SamplerTest, LoadingBoundsWhatItReads) {
  sampler.setNumPhrases(1);
  sampler.setPhrase(0, "keep");
  const std::vector<std::uint8_t> good = save(sampler);
  // kText is the first phrase's text, right after the 4-byte count at 40; kUserLength follows that
  // single 135-byte phrase.
  constexpr std::size_t kPeriod = 0, kWidth = 38, kCount = 40, kText = 44, kUserLength = 44 + 135;

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    HRESULT result;
  } cases[] = {
      {"too many phrases", patched(good, kCount, {0x01, 0x01, 0, 0}), E_FAIL},
      {"more phrases than the stream holds", patched(good, kCount, {2, 0, 0, 0}), STG_E_READFAULT},
      {"user data longer than 256", patched(good, kUserLength, {0x01, 0x01, 0, 0}), E_FAIL},
      {"user data past the end", patched(good, kUserLength, {10, 0, 0, 0}), STG_E_READFAULT},
      {"cut inside the settings", std::vector<std::uint8_t>(good.begin(), good.begin() + 24 + 20), STG_E_READFAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(sampler, c.bytes), c.result);
    // Every failed load leaves the earlier settings in place, so saving again still yields the
    // good bytes.
    EXPECT_EQ(save(sampler), good);  // nothing applied
  }

  // Loaded values pass the same bounds as the setters: period 0 becomes 1, width 50 becomes 10,
  // and 128 'q' bytes with no terminator become 127.
  std::vector<std::uint8_t> odd = patched(good, kPeriod, {0, 0, 0, 0});
  odd = patched(odd, kWidth, {50, 0});
  for (std::size_t i = 0; i < 128; ++i) odd.at(24 + kText + i) = 'q';
  ASSERT_EQ(load(sampler, odd), S_OK);
  std::uint32_t period = 0;
  std::uint16_t width = 0;
  char text[128];
  sampler.getOutputMinimumPeriod(&period);
  sampler.getLocusWidth(&width);
  sampler.getPhrase(0, text);
  EXPECT_EQ(period, 1u);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(std::string(text), std::string(127, 'q'));
}

}  // namespace
