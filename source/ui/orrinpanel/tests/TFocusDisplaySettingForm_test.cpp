// The focus display settings dialog: what opening reads (and that it sends
// nothing), each list's setter, the mask size, and the frame and
// coordinate controls bound to the data module's actions.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "TFocusDisplaySettingForm.h"
#include "orrinpanel_fixture.h"
#include "up_down.h"

namespace {

using namespace orrinpanel_test;

// Tests the focus display settings dialog by driving its widgets and checking which calls the
// engine fake records. SetUp starts the panel and keeps the dialog. show() opens it and then
// clears the recorded calls, so a test sees only the calls its own actions cause. pick() sets a
// combo box's index and then emits activated itself, because setCurrentIndex alone does not emit
// activated, the signal a user's choice gives. Opening is checked both with scripted answers and
// with none.
class FocusDialog : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    start();
    fds = FocusDisplaySettingForm;
  }
  void show() {
    fds->show();
    flat_fake::clearCalls();
  }
  static void pick(QComboBox* box, int position) {
    box->setCurrentIndex(position);
    emit box->activated(position);
  }
  TFocusDisplaySettingForm* fds = nullptr;
};

TEST_F(FocusDialog, OpeningShowsTheEngineAndSendsNothing) {
  flat_fake::setResult("OrrinGetPartialZoomOutputVideoResolution", {9});
  flat_fake::setResult("OrrinGetPartialZoomSourceVideoResolution", {4});
  flat_fake::setResult("OrrinGetBulgelensOutputVideoResolution", {6});
  flat_fake::setResult("OrrinGetBulgelensMaskType", {1});
  // The mask is scripted as 800 wide and 5 high, and the edits show 720 and 10, so the range the
  // arrows allow runs from 10 to 720.
  flat_fake::setResult("OrrinGetBulgelensMaskSize", {800, 5});
  flat_fake::setResult("OrrinGetImageCompoundBaseVideoResolution", {2});
  flat_fake::setResult("OrrinGetImageCompoundAdditionalVideoResolution", {15});
  flat_fake::setResult("OrrinGetImageCompoundMaskType", {2});
  flat_fake::setResult("OrrinGetImageCompoundBlendingType", {1});
  flat_fake::setResult("OrrinGetFocusFrameVisible", {1});
  flat_fake::setResult("OrrinGetFocusCoordinate", {1});
  fds->show();
  EXPECT_EQ(changes(), Strings{});
  EXPECT_EQ(calls().size(), 11u);  // nine getters, the frame, the coordinate
  EXPECT_EQ(fds->PartialZoomOutputResolutionComboBox->currentText(), "1024x768");
  EXPECT_EQ(fds->PartialZoomSourceResolutionComboBox->currentText(), "320x240");
  EXPECT_EQ(fds->BulgelensResolutionComboBox->currentText(), "640x480");
  EXPECT_EQ(fds->BulgelensMaskComboBox->currentText(), "楕円");
  EXPECT_EQ(fds->BulgelensMaskWidthEdit->text(), "720");  // shown within the arrows' range
  EXPECT_EQ(fds->BulgelensMaskHeightEdit->text(), "10");
  EXPECT_EQ(fds->ImageCompoundBaseResolutionComboBox->currentText(), "CIF");
  EXPECT_EQ(fds->ImageCompoundAddResolutionComboBox->currentText(), "SDTV 480i");
  EXPECT_EQ(fds->ImageCompoundMaskComboBox->currentText(), "市松模様");
  EXPECT_EQ(fds->ImageCompoundBlendingComboBox->currentText(), "曖昧");
  EXPECT_TRUE(fds->ShowFocusFrameCheckBox->isChecked());
  EXPECT_TRUE(fds->FocusCoordinateVideoWindowRadio->isChecked());
  EXPECT_FALSE(fds->FocusCoordinateDesktopWindowRadio->isChecked());
}

// With nothing scripted, the getters' default answers leave each box at index 0, both mask sides
// at the lower bound of 10, the frame unchecked and desktop coordinates chosen.
TEST_F(FocusDialog, WithoutAnswersEveryControlShowsItsFirstOrLeastValue) {
  fds->show();
  // findChildren reaches every combo box the dialog owns, so a box added later is covered too, and
  // its object name labels any failure.
  for (QComboBox* box : fds->findChildren<QComboBox*>())
    EXPECT_EQ(box->currentIndex(), 0) << box->objectName().toStdString();
  EXPECT_EQ(fds->BulgelensMaskWidthEdit->text(), "10");
  EXPECT_EQ(fds->BulgelensMaskHeightEdit->text(), "10");
  EXPECT_FALSE(fds->ShowFocusFrameCheckBox->isChecked());
  EXPECT_TRUE(fds->FocusCoordinateDesktopWindowRadio->isChecked());
}

TEST_F(FocusDialog, PickedEntriesGoToTheirSetters) {
  // Each row names a box by member pointer, the position to pick and the exact calls expected.
  // Only the partial zoom source and the two image compound resolutions are followed by
  // OrrinComputeVideoWindow.
  struct Row {
    QComboBox* TFocusDisplaySettingForm::*box;
    int position;
    Strings calls;
  } rows[] = {
      {&TFocusDisplaySettingForm::PartialZoomOutputResolutionComboBox,
       6,
       {"OrrinSetPartialZoomOutputVideoResolution(6)"}},
      {&TFocusDisplaySettingForm::PartialZoomSourceResolutionComboBox,
       6,
       {"OrrinSetPartialZoomSourceVideoResolution(6)", "OrrinComputeVideoWindow()"}},
      {&TFocusDisplaySettingForm::BulgelensResolutionComboBox, 15, {"OrrinSetBulgelensOutputVideoResolution(15)"}},
      {&TFocusDisplaySettingForm::BulgelensMaskComboBox, 1, {"OrrinSetBulgelensMaskType(1)"}},
      {&TFocusDisplaySettingForm::ImageCompoundBaseResolutionComboBox,
       3,
       {"OrrinSetImageCompoundBaseVideoResolution(3)", "OrrinComputeVideoWindow()"}},
      {&TFocusDisplaySettingForm::ImageCompoundAddResolutionComboBox,
       12,
       {"OrrinSetImageCompoundAdditionalVideoResolution(12)", "OrrinComputeVideoWindow()"}},
      {&TFocusDisplaySettingForm::ImageCompoundMaskComboBox, 2, {"OrrinSetImageCompoundMaskType(2)"}},
      {&TFocusDisplaySettingForm::ImageCompoundBlendingComboBox, 1, {"OrrinSetImageCompoundBlendingType(1)"}},
  };
  show();
  for (const Row& row : rows) {
    SCOPED_TRACE((fds->*row.box)->objectName().toStdString());
    // Cleared for each row so that a row's expectation holds only the calls its own pick made.
    flat_fake::clearCalls();
    pick(fds->*row.box, row.position);
    EXPECT_EQ(calls(), row.calls);
  }
  // The output list has 16 entries, so position 15 is the last one that can be picked.
  EXPECT_EQ(fds->PartialZoomOutputResolutionComboBox->count(), 16);  // "keep the input size" is not offered
}

TEST_F(FocusDialog, MaskSizeSendsBothSidesOnEveryChange) {
  flat_fake::setResult("OrrinGetBulgelensMaskSize", {100, 80});
  show();
  // One click on the up arrow takes the width from 100 to 101, and the setter gets both sides with
  // the height kept at 80.
  fds->BulgelensMaskWidthUpDown->upButton()->click();
  EXPECT_EQ(calls(), Strings{"OrrinSetBulgelensMaskSize(101, 80)"});
  flat_fake::clearCalls();
  // 2000 lies above the range, so it is sent as 720. "abc" then sends the same pair again, because
  // the height stays at 720.
  fds->BulgelensMaskHeightEdit->setText("2000");
  fds->BulgelensMaskHeightEdit->setText("abc");  // no number: the last position stands
  EXPECT_EQ(calls(), (Strings{"OrrinSetBulgelensMaskSize(101, 720)", "OrrinSetBulgelensMaskSize(101, 720)"}));
  // Once the dialog is hidden, the edits are no longer bound to the setter.
  fds->hide();
  flat_fake::clearCalls();
  fds->BulgelensMaskWidthEdit->setText("300");  // hidden: nothing is sent
  EXPECT_TRUE(calls().empty());
}

TEST_F(FocusDialog, FrameAndCoordinateControlsRunTheirActions) {
  show();
  fds->ShowFocusFrameCheckBox->click();
  // The checkbox runs the frame action, which reads the current visibility first, then sets the
  // toggled value of 1 and recomputes the window.
  EXPECT_EQ(calls(),
            (Strings{"OrrinGetFocusFrameVisible()", "OrrinSetFocusFrameVisible(1)", "OrrinComputeVideoWindow()"}));
  flat_fake::clearCalls();
  fds->FocusCoordinateVideoWindowRadio->click();
  fds->FocusCoordinateDesktopWindowRadio->click();
  // The video window radio sends 1 and the desktop radio sends 0, and the data module's two
  // actions follow the last click.
  EXPECT_EQ(calls(), (Strings{"OrrinSetFocusCoordinate(1)", "OrrinSetFocusCoordinate(0)"}));
  EXPECT_TRUE(dm().FocusCoordinateDesktopWindowAction->checked());
  EXPECT_FALSE(dm().FocusCoordinateVideoWindowAction->checked());
}

TEST_F(FocusDialog, OpenedFromTheMenuAddsItsHistoryEntryAfterClosing) {
  // The dialog is opened through the menu action and closed from inside. The history entry is
  // checked only after it has closed.
  whileShown(
      fds, [](TFocusDisplaySettingForm* d) { d->close(); }, [this] { dm().FocusDisplaySettingAction->trigger(); });
  EXPECT_EQ(history(), QStringList{"フォーカス表示 \"フォーカス表示の詳細設定(&D)...\""});
}

}  // namespace
