// The settings table: how a file's text reads by each form, the names
// written, what each row takes, and the dialogs' limits within it.
#include "engine_settings.h"

#include "OrrinIfSettings.h"
#include "PellamIfSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace engine_settings;

// Each form reads text its own way, by these rows: a switch takes true or false in any case, a
// name compares without case, and a number takes its leading digits after spaces or a plus and
// ignores what follows. An unrecognised text still returns a value, 0 here except 9 for
// kRaisePointer. A number too long to hold reads as 2^40 and still counts as recognised.
TEST(EngineSettings, TextsReadByTheirRowsForm) {
  const struct {
    const Setting& row;
    const char* text;
    long long value;
    bool recognised;
  } cases[] = {
      {orrin::kCaptionOn, "TRUE", 1, true},
      {orrin::kCaptionOn, "false", 0, true},
      {orrin::kCaptionOn, "yes", 0, false},
      {orrin::kFocusDisplay, "imagecompound", 3, true},
      {orrin::kFocusDisplay, "Sideways", 0, false},
      {orrin::kVideoResolution, "cif", 2, true},
      {orrin::kVideoResolution, "320x240x", 0, false},
      {orrin::kVideoResolution, "through", 16, true},
      {orrin::kTimeToLive, "12px", 12, true},
      {orrin::kTimeToLive, " +7", 7, true},
      {orrin::kTimeToLive, "-1", -1, true},
      {orrin::kTimeToLive, "abc", 0, false},
      {orrin::kTimeToLive, "", 0, false},
      {orrin::kTimeToLive, "99999999999999999999", 1LL << 40, true},
      // A rate is read as its unsigned number: a minus sign never wraps.
      {orrin::kAudioSenderMaxTransmissionRate, "-1", -1, true},
      {orrin::kAudioSenderMaxTransmissionRate, "4294967295", 4294967295LL, true},
      {orrin::kAudioSenderMaxTransmissionRate, "-2147483648", -2147483648LL, true},
      {orrin::kAudioSenderMaxTransmissionRate, "-0", 0, true},
      {pellam::kGeneralPointer, "STAR", 5, true},
      {pellam::kGeneralPointer, "none", pellam::kGeneralPointerNone, true},
      {pellam::kGeneralPointer, "Pencil", 0, false},
      {pellam::kRaisePointer, "detailpointer", 12, true},
      {pellam::kRaisePointer, "fist", 9, false},
      {pellam::kLocusPointer, "Pointer3", 8, true},
      {pellam::kPointerCoordinate, "corner", 0, false},
      {tessel::kMediaReceiverCount, "-1", -1, true},
  };
  for (const auto& c : cases) {
    // The flag is seeded with the opposite of the expected answer, so the check below passes only
    // when parse writes the flag itself rather than leaving it untouched.
    bool recognised = !c.recognised;
    EXPECT_EQ(parse(c.row, c.text, recognised), c.value) << c.row.key << "=" << c.text;
    EXPECT_EQ(recognised, c.recognised) << c.row.key << "=" << c.text;
  }
}

// Each value is written as its row's name and parsed back. Values the row does not take still get
// a name: -1 on kVideoResolution writes SQCIF, and 7 on kGeneralPointer writes Standard.
TEST(EngineSettings, ValuesWriteAsTheirNames) {
  const struct {
    const Setting& row;
    long long value;
    const char* name;
  } cases[] = {
      {orrin::kFocusDisplay, 2, "Bulgelens"},     {orrin::kFocusDisplay, 9, "None"},
      {orrin::kVideoResolution, 13, "HDTV1080I"}, {orrin::kVideoResolution, -1, "SQCIF"},
      {pellam::kGeneralPointer, 6, "DetailPointer"}, {pellam::kGeneralPointer, pellam::kGeneralPointerNone, "None"},
      {pellam::kGeneralPointer, 7, "Standard"},   {pellam::kRaisePointer, 10, "Pointer2"},
      {pellam::kRaisePointer, 3, "Pointer1"},     {pellam::kLocusPointer, 9, "DetailPointer"},
      {pellam::kPointerCoordinate, 1, "VideoWindow"}, {pellam::kPointerCoordinate, 2, "DesktopWindow"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(nameOf(c.row, c.value), c.name) << c.row.key << " " << c.value;
    bool recognised = false;
    const long long back = parse(c.row, c.name, recognised);
    // The round trip is checked only for taken values: kGeneralPointer's 7 is not taken (see the
    // next test), so its name Standard need not parse back to 7.
    if (c.row.takes(c.value)) {
      EXPECT_EQ(back, c.value) << c.name;
    }
  }
}

// What a row takes: the values every way into an engine is held to, and
// what the receivers know of the sender's announced values.
TEST(EngineSettings, RowsTakeWhatTheEnginesCanUse) {
  // Each row is probed at the edges of what it takes: kTimeToLive takes 0 to 255, kPacketSize
  // starts at 128, a video rate starts at 1024, and a mask width ends at 1920. Taking is apart
  // from reading: kMediaReceiverCount reads "-1" as recognised in the first test, yet does not
  // take it.
  const struct {
    const Setting& row;
    long long value;
    bool taken;
  } cases[] = {
      {orrin::kTimeToLive, 0, true},           {orrin::kTimeToLive, 255, true},
      {orrin::kTimeToLive, 256, false},        {pellam::kTimeToLive, 0, true},
      {orrin::kTransmissionCount, 0, false},   {orrin::kTransmissionCount, 16, true},
      {orrin::kPacketSize, 127, false},        {orrin::kPacketSize, 8192, true},
      {orrin::kVideoSenderMainMaxTransmissionRate, 1023, false},
      {orrin::kVideoSenderMainMaxTransmissionRate, 1024, true},
      {orrin::kVideoSenderMainMaxTransmissionRate, rateValue(-1), true},
      {pellam::kPointerSenderMaxTransmissionRate, 1023, false},
      {pellam::kPointerSenderMaxTransmissionRate, -5, false},
      {pellam::kPointerSenderPacketSize, 64, false},
      {orrin::kBulgelensOutputVideoResolution, 15, true}, {orrin::kBulgelensOutputVideoResolution, 16, false},
      {orrin::kPartialZoomOutputVideoResolution, 16, true},
      {orrin::kBulgelensMaskType, 1, true},    {orrin::kBulgelensMaskType, 2, false},
      {orrin::kImageCompoundMaskType, 2, true},
      {orrin::kBulgelensMaskWidth, 1920, true}, {orrin::kBulgelensMaskWidth, 1921, false},
      {orrin::kBulgelensMaskHeight, 1200, true}, {orrin::kBulgelensMaskHeight, 1201, false},
      {pellam::kGeneralPointer, 6, true},      {pellam::kGeneralPointer, 7, false},
      {pellam::kGeneralPointer, pellam::kGeneralPointerNone, true},
      {pellam::kRaisePointer, 8, false},       {pellam::kLocusPointer, 10, false},
      {pellam::kPointer, 12, false},          {tessel::kMediaReceiverCount, -1, false},
      {tessel::kMediaReceiverCount, 64, true}, {tessel::kMediaReceiverCount, 65, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.row.takes(c.value), c.taken) << c.row.key << " " << c.value;
}

// Every value a dialog's up-down offers is one the engine takes.
TEST(EngineSettings, DialogLimitsLieWithinTheRows) {
  // limits(low, high) narrows a dialog's range to what the row takes: packet size 0 to 8192
  // becomes 128 to 8192, and mask height 10 to 4096 becomes 10 to 1200. Ranges already inside come
  // back as given.
  EXPECT_EQ(orrin::kTimeToLive.limits(0, 100), std::make_pair(0, 100));
  EXPECT_EQ(orrin::kPacketSize.limits(0, 8192), std::make_pair(128, 8192));
  EXPECT_EQ(orrin::kBulgelensMaskWidth.limits(10, 720), std::make_pair(10, 720));
  EXPECT_EQ(orrin::kBulgelensMaskHeight.limits(10, 4096), std::make_pair(10, 1200));
  EXPECT_EQ(pellam::kTimeToLive.limits(0, 100), std::make_pair(0, 100));
}

// A name or a switch that is no value of its form gives a value the engine takes.
TEST(EngineSettings, EveryFileRowHasAKeyAndItsFallbackIsTaken) {
  // The ASSERT inside the lambda returns only from the lambda. A row with no key therefore skips
  // its own fallback check, and the loops go on to the next row.
  const auto check = [](const Setting* row) {
    ASSERT_NE(row->key, nullptr);
    const bool named = row->form == Form::Name || row->form == Form::Switch;
    EXPECT_TRUE(!named || row->takes(row->fallback)) << row->key;
  };
  for (const Setting* row : orrin::kFile) check(row);
  for (const Setting* row : pellam::kFile) check(row);
}

}  // namespace
