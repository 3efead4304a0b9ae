// The up-down control: arrows and keys step the buddy's number within the
// range without wrapping; typed text is the buddy's own.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "gui_app.h"
#include "up_down.h"

namespace {

using platform::gui::UpDown;

// The widget owns the edit and, through the constructor, the UpDown; every test starts with the
// range 10 to 720.
class UpDownTest : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    _dialog = std::make_unique<QWidget>();
    _edit = new QLineEdit(_dialog.get());
    _upDown = new UpDown(_edit);
    _upDown->setRange(10, 720);
  }
  void TearDown() override {
    // Deleting the dialog deletes its children, the edit and the up-down, before AppTest::TearDown
    // runs.
    _dialog.reset();
    AppTest::TearDown();
  }
  std::unique_ptr<QWidget> _dialog;
  QLineEdit* _edit = nullptr;
  UpDown* _upDown = nullptr;
};

// Rows share the cached position: after "300", "12x" is no whole number, so 300 stands; "5" and
// "-3" clamp to 10, and the huge number, read as long long, clamps to 720.
TEST_F(UpDownTest, PositionIsTheBuddysNumberWithinTheRange) {
  struct Row {
    const char* typed;
    int position;
  } rows[] = {{"100", 100}, {" 200 ", 200}, {"5", 10},   {"9999999999999", 720},
              {"-3", 10},   {"abc", 10},  // no number: the last position stands
              {"", 10},     {"300", 300},   {"12x", 300}};
  for (const Row& row : rows) {
    _edit->setText(row.typed);
    EXPECT_EQ(_upDown->position(), row.position) << row.typed;
  }
}

TEST_F(UpDownTest, ArrowsAndKeysStepWithoutWrapping) {
  _upDown->setPosition(719);
  EXPECT_EQ(_edit->text(), "719");
  // From 719 the first click gives 720 and the second is clamped there, with no wrap to 10.
  _upDown->upButton()->click();
  _upDown->upButton()->click();
  EXPECT_EQ(_edit->text(), "720");
  QTest::keyClick(_edit, Qt::Key_Down);
  EXPECT_EQ(_edit->text(), "719");
  _upDown->setPosition(-5);
  EXPECT_EQ(_edit->text(), "10");
  _upDown->downButton()->click();
  EXPECT_EQ(_edit->text(), "10");
  _edit->setText("typed freely 5000");  // the range limits the arrows, not typing
  EXPECT_EQ(_edit->text(), "typed freely 5000");
}

TEST_F(UpDownTest, WritingThePositionRunsTheBuddysChangeHandler) {
  int changes = 0;
  QObject::connect(_edit, &QLineEdit::textChanged, [&changes] { ++changes; });
  // One click writes the text once; the height equals the buddy's size hint, as the constructor
  // fixed it.
  _upDown->upButton()->click();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(_upDown->height(), _edit->sizeHint().height());
}

}  // namespace
