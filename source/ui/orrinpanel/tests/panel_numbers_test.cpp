// Typed numbers and item captions made from outside texts.
#include <gtest/gtest.h>

#include <QString>

#include "panel_flat.h"
#include "panel_numbers.h"

namespace {

TEST(PanelNumbers, LeadingIntegerReadsWhatTheUserSees) {
  struct Row {
    const char* typed;
    long long value;
  } rows[] = {
      {"12abc", 12},   // reading stops at the first other character
      {"", 0},         // no number
      {"abc", 0},      //
      {"   42", 42},   // leading blanks
      {"\t-7x", -7},   // a sign
      {"+0300", 300},  //
      {"- 5", 0},      // a sign must touch its digits
      {"5 000", 5},    //
      {"1073741825", 1073741825},
      {"99999999999999999999999", orrinpanel::kSaturated},  // saturates instead of overflowing
      {"-99999999999999999999999", -orrinpanel::kSaturated},
      {"１２", 0},  // full-width digits are no decimal digits here
  };
  for (const Row& row : rows)
    EXPECT_EQ(orrinpanel::leadingInteger(QString::fromUtf8(row.typed)), row.value) << row.typed;
}

TEST(PanelNumbers, ClampedToTheEnginesRange) {
  EXPECT_EQ(orrinpanel::clampedTo(orrinpanel::kSaturated, 0, orrinpanel::kMaxTimeToLive), 255);
  EXPECT_EQ(orrinpanel::clampedTo(-1, orrinpanel::kMinPacketSize, orrinpanel::kMaxPacketSize), 128);
  EXPECT_EQ(orrinpanel::clampedTo(1400, orrinpanel::kMinPacketSize, orrinpanel::kMaxPacketSize), 1400);
}

TEST(PanelFlat, MenuCaptionShowsTheTextAsItStands) {
  using orrinpanel::kMaxCaption;
  using orrinpanel::menuCaption;
  EXPECT_EQ(menuCaption(""), "");
  EXPECT_EQ(menuCaption("A&B && C"), "A&&B &&&& C");
  EXPECT_EQ(menuCaption(QString::fromUtf8("カメラ")), QString::fromUtf8("カメラ"));
  const QString exact(kMaxCaption, 'x');
  EXPECT_EQ(menuCaption(exact), exact);
  const QString cut = menuCaption(QString(200, 'a') + "/tail.avi");
  EXPECT_EQ(cut.size(), kMaxCaption);
  EXPECT_TRUE(cut.startsWith("aaa"));
  EXPECT_TRUE(cut.endsWith("/tail.avi"));
  // A character outside the basic plane is never split at the cut.
  QString wide;
  for (int i = 0; i < 100; ++i) wide += QString::fromUtf8("😀");
  const QString shortened = menuCaption(wide);
  EXPECT_LE(shortened.size(), kMaxCaption);
  EXPECT_FALSE(shortened.toUtf8().contains("\xEF\xBF\xBD"));  // no replacement character once encoded
  EXPECT_EQ(QString::fromUtf8(shortened.toUtf8()), shortened);
}

}  // namespace
