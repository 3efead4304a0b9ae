// The settings dialogs the status tick fills (caption, focus display,
// source) opened while the sender does not answer: no control shows what an
// unanswered query gives (an empty caption, 0, the first entry, off) as the
// sender's, a control that would send it takes no change, and the first
// status tick once the sender answers shows the sender's values.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include "TCaptionSettingForm.h"
#include "TFocusDisplaySettingForm.h"
#include "TSourceSettingForm.h"
#include "orrinpanel_fixture.h"
#include "up_down.h"

namespace {

using namespace orrinpanel_test;

class UnansweredDialogs : public PanelTest {};

struct DialogCase {
  const char* name;
  std::function<QDialog*()> dialog;
  // What the sender answers once it does; "" and 0 are what a lost reply gives.
  std::vector<std::pair<const char*, flat_fake::Values>> answers;
  std::function<void(bool answered)> check;  // the controls, before and after the sender answers
};

// (The caption dialog showed an empty caption switched off, and Enter sent
// them; the focus dialog the first entries, a mask of 10 x 10 whose sides
// the user's change sent, the frame off and the desktop coordinate; the
// source dialog both modes off. Each kept them until opened again.)
TEST_F(UnansweredDialogs, ShowNoValueUntilTheSenderAnswersAtAStatusTick) {
  start();
  const DialogCase cases[] = {
      {"caption",
       [] { return CaptionSettingForm; },
       {{"OrrinGetCaption", {"講演 1"}}, {"OrrinGetCaptionOn", {1}}},
       [](bool answered) {
         TCaptionSettingForm* d = CaptionSettingForm;
         EXPECT_EQ(d->CaptionEdit->text(), answered ? "講演 1" : "");
         EXPECT_FALSE(d->CaptionOffCheckBox->isChecked());
         EXPECT_EQ(d->CaptionOffCheckBox->isEnabled(), answered);
         EXPECT_FALSE(d->OKButton->isEnabled());
       }},
      {"focus display",
       [] { return FocusDisplaySettingForm; },
       {{"OrrinGetPartialZoomOutputVideoResolution", {9}},
        {"OrrinGetBulgelensMaskSize", {120, 90}},
        {"OrrinGetFocusFrameVisible", {1}},
        {"OrrinGetFocusCoordinate", {1}}},
       [](bool answered) {
         TFocusDisplaySettingForm* d = FocusDisplaySettingForm;
         EXPECT_EQ(d->PartialZoomOutputResolutionComboBox->currentText(), answered ? "1024x768" : "");
         EXPECT_EQ(d->ImageCompoundBlendingComboBox->currentIndex(), answered ? 0 : -1);
         EXPECT_EQ(d->BulgelensMaskWidthEdit->text(), answered ? "120" : "");
         EXPECT_EQ(d->BulgelensMaskHeightEdit->text(), answered ? "90" : "");
         EXPECT_EQ(d->BulgelensMaskWidthEdit->isEnabled(), answered);
         EXPECT_EQ(d->ShowFocusFrameCheckBox->isChecked(), answered);
         EXPECT_EQ(d->ShowFocusFrameCheckBox->isEnabled(), answered);
         EXPECT_FALSE(d->FocusCoordinateDesktopWindowRadio->isChecked());
         EXPECT_EQ(d->FocusCoordinateVideoWindowRadio->isChecked(), answered);
         EXPECT_EQ(d->FocusCoordinateVideoWindowRadio->isEnabled(), answered);
       }},
      {"source",
       [] { return SourceSettingForm; },
       {{"OrrinGetDirectVideoModeOn", {1}},
        {"OrrinGetDVInterleavedModeOn", {1}},
        {"OrrinIsValidDVInterleavedMode", {1}}},
       [](bool answered) {
         TSourceSettingForm* d = SourceSettingForm;
         EXPECT_EQ(d->DirectVideoModeCheckBox->isChecked(), answered);
         EXPECT_EQ(d->DirectVideoModeCheckBox->isEnabled(), answered);
         EXPECT_EQ(d->DVInterleavedModeCheckBox->isChecked(), answered);
         EXPECT_EQ(d->DVInterleavedModeCheckBox->isEnabled(), answered);
       }},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [entry, values] : c.answers)
      flat_fake::setResult(entry, std::string(entry) == "OrrinGetCaption" ? flat_fake::Values{""}
                                                                          : flat_fake::Values{0});
    flat_fake::setResult("OrrinGetBulgelensMaskSize", {0, 0});
    flat_fake::reportCallsAsProxy({}, true);
    QDialog* dialog = c.dialog();
    dialog->show();
    c.check(false);
    dm().SenderTimerTimer();  // still silent: still nothing
    c.check(false);

    for (const auto& [entry, values] : c.answers) flat_fake::setResult(entry, values);
    flat_fake::reportCallsAsProxy();
    dm().SenderTimerTimer();
    c.check(true);
    dialog->hide();
    flat_fake::setOnCall(nullptr);
  }
}

// While the sender's caption and switch are unknown, Enter applies no
// caption the user did not write and OK no switch; a caption typed is sent.
// (Enter sent the empty caption and switched it off.)
TEST_F(UnansweredDialogs, TheCaptionDialogSendsOnlyWhatTheUserWrote) {
  start();
  flat_fake::setResult("OrrinGetCaption", {""});
  flat_fake::setResult("OrrinGetCaptionOn", {0});
  flat_fake::reportCallsAsProxy({}, true);
  TCaptionSettingForm* d = CaptionSettingForm;
  d->show();
  flat_fake::clearCalls();
  QTest::keyClick(d->CaptionEdit, Qt::Key_Return);
  EXPECT_EQ(changes(), Strings{});
  d->show();
  flat_fake::clearCalls();
  d->CaptionEdit->setText("新しい見出し");
  d->OKButton->click();
  EXPECT_EQ(changes(), Strings{"OrrinSetCaption(\"新しい見出し\")"});
  flat_fake::setOnCall(nullptr);
}

// A mask side cannot be changed while the other is unknown: the change
// would send a size nobody chose. (The user's width went out with a
// height of 10.)
TEST_F(UnansweredDialogs, TheMaskSizeTakesNoChangeWhileUnknown) {
  start();
  flat_fake::reportCallsAsProxy({}, true);
  TFocusDisplaySettingForm* d = FocusDisplaySettingForm;
  d->show();
  flat_fake::clearCalls();
  d->BulgelensMaskWidthEdit->setText("300");
  EXPECT_EQ(changes(), Strings{});
  EXPECT_FALSE(d->BulgelensMaskWidthUpDown->isEnabled());
  flat_fake::setOnCall(nullptr);
}

}  // namespace
