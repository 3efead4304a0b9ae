// The caption dialog: what opening reads, OK and Enter applying the text
// and its switch, Cancel and Escape sending nothing, the edit holding one
// line of no more than the bytes that reach the viewers.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "TCaptionSettingForm.h"
#include "orrinpanel_fixture.h"

namespace {

using namespace orrinpanel_test;

class CaptionDialog : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    flat_fake::setResult("OrrinGetCaption", {"講演 1"});
    flat_fake::setResult("OrrinGetCaptionOn", {1});
    start();
    csf = CaptionSettingForm;
  }
  // Opens the dialog from the menu and runs `drive` in it.
  void run(std::function<void(TCaptionSettingForm*)> drive) {
    whileShown(
        csf, [drive](TCaptionSettingForm* d) { drive(d); }, [this] { dm().CaptionSettingAction->trigger(); });
  }
  TCaptionSettingForm* csf = nullptr;
};

TEST_F(CaptionDialog, OpeningShowsTheCaptionAndLeavesOKDisabled) {
  csf->show();
  EXPECT_EQ(csf->CaptionEdit->text(), "講演 1");
  EXPECT_FALSE(csf->CaptionOff);
  EXPECT_FALSE(csf->CaptionOffCheckBox->isChecked());
  EXPECT_FALSE(csf->OKButton->isEnabled());
  EXPECT_EQ(changes(), Strings{});
  csf->CaptionOffCheckBox->click();
  EXPECT_TRUE(csf->CaptionOff);
  EXPECT_TRUE(csf->OKButton->isEnabled());
  EXPECT_EQ(changes(), Strings{});  // applied only by OK or Enter
}

TEST_F(CaptionDialog, OffBoxWhileHiddenDoesNothing) {
  dm().CaptionOffAction->execute();
  EXPECT_FALSE(csf->CaptionOff);
  EXPECT_FALSE(csf->Modified);
}

TEST_F(CaptionDialog, OKAppliesTextAndSwitchAndRemembersTheCaption) {
  run([](TCaptionSettingForm* d) {
    d->CaptionEdit->setText("新しい見出し & more");
    d->CaptionOffCheckBox->click();
    d->OKButton->click();
  });
  EXPECT_FALSE(csf->isVisible());
  EXPECT_EQ(changes(), (Strings{"OrrinSetCaption(\"新しい見出し & more\")", "OrrinSetCaptionOn(0)"}));
  EXPECT_EQ(captions(*dm().CaptionHistoryItems), QStringList{"\"新しい見出し && more\""});
  EXPECT_EQ(history(), QStringList{"ソース \"キャプションの設定(&C)...\""});
}

TEST_F(CaptionDialog, EnterAppliesEvenWithoutAChange) {
  run([](TCaptionSettingForm* d) { QTest::keyClick(d->CaptionEdit, Qt::Key_Return); });
  EXPECT_EQ(changes(), (Strings{"OrrinSetCaption(\"講演 1\")", "OrrinSetCaptionOn(1)"}));
  EXPECT_EQ(dm().CaptionHistory, QStringList{"講演 1"});
}

TEST_F(CaptionDialog, CancelAndEscapeSendNothing) {
  run([](TCaptionSettingForm* d) {
    d->CaptionEdit->setText("discarded");
    d->CancelButton->click();
  });
  run([](TCaptionSettingForm* d) {
    d->CaptionEdit->setText("discarded too");
    QTest::keyClick(d->CaptionEdit, Qt::Key_Escape);
  });
  EXPECT_EQ(changes(), Strings{});
  EXPECT_TRUE(dm().CaptionHistory.isEmpty());
}

QString repeat(const char* text, int times) { return QString::fromUtf8(text).repeated(times); }

// The engine's caption, then text typed (or pasted) at a cursor (-1: the
// end), and what the edit holds: no more than the 62 bytes of UTF-8 the
// viewers get, cut at whole characters.
struct Typing {
  const char* what;
  QString loaded;
  QString typed;
  bool paste;
  int cursor;
  QString held;
};

TEST_F(CaptionDialog, TheEditHoldsWhatReachesTheViewers) {
  const Typing cases[] = {
      {"full-width characters stop at twenty", "", repeat("字", 25), false, -1, repeat("字", 20)},
      {"half-width characters at sixty-two", "", repeat("a", 70), false, -1, repeat("a", 62)},
      {"a mix fills every byte", repeat("字", 19), "ab字x", false, -1, repeat("字", 19) + "ab字"},
      {"a paste keeps what fits of its start", "ab", repeat("字", 25), true, -1, "ab" + repeat("字", 20)},
      {"four bytes do not fit in two", repeat("a", 60), "😀", true, -1, repeat("a", 60)},
      {"typing inside a full caption keeps its end", "bc" + repeat("字", 20), "xy", false, 1,
       "bc" + repeat("字", 20)},
      {"a pasted middle gives way to the end", "<" + repeat("a", 50) + ">", repeat("字", 5), true, 1,
       "<" + repeat("字", 3) + repeat("a", 50) + ">"},
      {"a longer caption from the engine loses its end", repeat("字", 21), "", false, -1, repeat("字", 20)},
  };
  for (const Typing& c : cases) {
    SCOPED_TRACE(c.what);
    flat_fake::setResult("OrrinGetCaption", {c.loaded.toStdString()});
    run([&c](TCaptionSettingForm* d) {
      QLineEdit* edit = d->CaptionEdit;
      // Where the case says, else at the end: whether showing left the loaded
      // text selected depends on when the dialog's window became active.
      edit->setCursorPosition(c.cursor >= 0 ? c.cursor : static_cast<int>(edit->text().size()));
      if (c.paste)
        edit->insert(c.typed);
      else
        for (QChar typed : c.typed)  // one key per character, as a keyboard or an input method gives them
          QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(typed), Qt::NoModifier);
      EXPECT_EQ(edit->text(), c.held);
      EXPECT_EQ(d->CaptionCountLabel->text(), QString("%1/62").arg(c.held.toUtf8().size()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(flat_fake::lastCall("OrrinSetCaption"), (flat_fake::Values{c.held.toStdString()}));
  }
}

// A line break pasted into the edit shows as a space, and the caption set is
// the one shown: each break (CR, LF, or CR LF as one) a space of one byte.
TEST_F(CaptionDialog, APastedLineBreakIsTheSpaceTheEditShows) {
  const struct {
    std::string pasted;
    QString held;
  } cases[] = {
      {"two\nlines", "two lines"},
      {"one\rline", "one line"},
      {"ends\r\n", "ends "},
      {"\r\n\r\nlines\n\r", "  lines  "},
      {"講演\r\n1", "講演 1"},
      {"cut at the bytes\r\nthe viewers get: " + std::string(40, 'x') + "\r\nend",
       "cut at the bytes the viewers get: " + repeat("x", 28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    flat_fake::setResult("OrrinGetCaption", {""});
    QGuiApplication::clipboard()->setText(QString::fromStdString(c.pasted));
    run([&c](TCaptionSettingForm* d) {
      QLineEdit* edit = d->CaptionEdit;
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(edit->text(), c.held);
      EXPECT_EQ(edit->displayText(), c.held);
      EXPECT_EQ(d->CaptionCountLabel->text(), QString("%1/62").arg(c.held.toUtf8().size()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(flat_fake::lastCall("OrrinSetCaption"), (flat_fake::Values{c.held.toStdString()}));
  }
}

TEST_F(CaptionDialog, EngineWithoutAnswerShowsAnEmptyCaptionSwitchedOff) {
  flat_fake::reset();
  csf->show();
  EXPECT_EQ(csf->CaptionEdit->text(), "");
  EXPECT_TRUE(csf->CaptionOff);
  EXPECT_TRUE(csf->CaptionOffCheckBox->isChecked());
}

}  // namespace
