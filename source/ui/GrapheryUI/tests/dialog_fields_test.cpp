// What the dialogs share about their fields: the multicast group check, the
// one line a text field holds and the mark on a refused field.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "dialog_fields.h"
#include "gui_app.h"

namespace {

TEST(MulticastGroup, NumericMulticastGroupsOnly) {
  const struct {
    const char* text;
    bool group;
  } cases[] = {
      {"234.5.6.7", true},  {"224.0.0.1", true},   {"239.255.255.255", true}, {"ff15::1234", true},
      {"FF02::1", true},    {"223.255.255.255", false}, {"240.0.0.1", false},     {"192.168.1.1", false},
      {"fe80::1", false},   {"234.5.6", false},     {"234.5.6.7 ", false},     {" 234.5.6.7", false},
      {"239.1.2.300", false}, {"group.example", false}, {"", false},           {"２３４.5.6.7", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isMulticastGroup(QString::fromUtf8(c.text)), c.group) << c.text;
}

// Each line break becomes one space; the cursor stays between the same
// characters (one inside CR LF lands after its space).
TEST(JoinLines, EachLineBreakOneSpaceTheCursorKeepingItsPlace) {
  const struct {
    const char* text;
    int position;
    const char* joined;
    int joinedPosition;
  } cases[] = {
      {"one line", 3, "one line", 3},  {"a\nb", 3, "a b", 3},       {"a\rb", 1, "a b", 1},
      {"a\r\nb", 4, "a b", 3},         {"a\r\nb", 2, "a b", 2},     {"a\r\nb", 1, "a b", 1},
      {"\n\n", 2, "  ", 2},           {"x\r\n\r\ny", 0, "x  y", 0}, {"\r\r\n\n", 4, "   ", 3},
  };
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.text);
    int position = c.position;
    joinLines(text, position);
    EXPECT_EQ(text, QString::fromUtf8(c.joined)) << c.text;
    EXPECT_EQ(position, c.joinedPosition) << c.text;
  }
}

class DialogFields : public vz_gui_test::AppTest {};

TEST_F(DialogFields, RefusedMarkTintsTheFieldAndClearsAgain) {
  QLineEdit field;
  EXPECT_FALSE(isRefused(&field));
  markRefused(&field, true);
  EXPECT_TRUE(isRefused(&field));
  EXPECT_FALSE(field.styleSheet().isEmpty());
  markRefused(&field, false);
  EXPECT_FALSE(isRefused(&field));
  EXPECT_TRUE(field.styleSheet().isEmpty());
}

}  // namespace
