// The caption dialog: what opening reads, OK and Enter applying the text
// and its switch, Cancel and Escape sending nothing.
#include <QCheckBox>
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

TEST_F(CaptionDialog, EngineWithoutAnswerShowsAnEmptyCaptionSwitchedOff) {
  flat_fake::reset();
  csf->show();
  EXPECT_EQ(csf->CaptionEdit->text(), "");
  EXPECT_TRUE(csf->CaptionOff);
  EXPECT_TRUE(csf->CaptionOffCheckBox->isChecked());
}

}  // namespace
