// The source settings dialog: the property pages listed but never opened
// from here, and the direct video and DV interleaved switches.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "TSourceSettingForm.h"
#include "orrinpanel_fixture.h"

namespace {

using namespace orrinpanel_test;

// Runs the source settings dialog against the fake engine once the main form has started, so each
// test programs the fake's answers before showing the dialog.
class SourceDialog : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    start();
    ss = SourceSettingForm;
  }
  // Collects the box's item texts in display order, so that a whole list can be compared in one
  // expectation.
  static QStringList entries(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
  }
  TSourceSettingForm* ss = nullptr;
};

TEST_F(SourceDialog, PagesAreListedButTheirButtonsStayDisabled) {
  // The page count says how many names the dialog asks for; each queued name answers one call, in
  // order.
  flat_fake::setResult("OrrinGetNumVideoSourcePropertyPages", {3});
  for (const char* page : {"Source Property Page", "画質", "Format"})
    flat_fake::queueResult("OrrinGetVideoSourcePropertyPageName", {page});
  ss->show();
  EXPECT_EQ(entries(ss->VideoSourcePropertyComboBox), (QStringList{"Source Property Page", "画質", "Format"}));
  EXPECT_EQ(ss->VideoSourcePropertyComboBox->currentIndex(), 0);
  EXPECT_TRUE(ss->VideoSourcePropertyComboBox->isEnabled());
  EXPECT_FALSE(ss->VideoSourcePropertyButton->isEnabled());
  EXPECT_FALSE(ss->AudioSourcePropertyComboBox->isEnabled());  // no pages
  EXPECT_FALSE(ss->AudioSourcePropertyButton->isEnabled());
  EXPECT_EQ(changes(), Strings{});  // nothing is shown on the sender's machine

  // A second opening lists afresh.
  ss->hide();
  // Standing answers replace the earlier ones, so this opening must show a single page under the
  // new name.
  flat_fake::setResult("OrrinGetNumVideoSourcePropertyPages", {1});
  flat_fake::setResult("OrrinGetVideoSourcePropertyPageName", {"only"});
  ss->show();
  EXPECT_EQ(entries(ss->VideoSourcePropertyComboBox), QStringList{"only"});
}

TEST_F(SourceDialog, DVSwitchOnlyInDirectModeWhenTheEngineAllowsIt) {
  struct Row {
    bool direct, dv, valid;
    bool dvEnabled;
  } rows[] = {{false, true, true, false}, {true, false, false, false}, {true, true, true, true}};
  for (const Row& row : rows) {
    flat_fake::setResult("OrrinGetDirectVideoModeOn", {row.direct});
    flat_fake::setResult("OrrinGetDVInterleavedModeOn", {row.dv});
    flat_fake::setResult("OrrinIsValidDVInterleavedMode", {row.valid});
    ss->show();
    EXPECT_EQ(ss->DirectVideoModeCheckBox->isChecked(), row.direct);
    EXPECT_EQ(ss->DVInterleavedModeCheckBox->isChecked(), row.dv);
    EXPECT_EQ(ss->DVInterleavedModeCheckBox->isEnabled(), row.dvEnabled);
    ss->hide();
  }
}

TEST_F(SourceDialog, SwitchingDirectModeRefillsTheDialog) {
  // Direct mode is off at this showing, so the DV box starts disabled even though the engine calls
  // DV valid.
  flat_fake::setResult("OrrinIsValidDVInterleavedMode", {1});
  ss->show();
  ASSERT_FALSE(ss->DVInterleavedModeCheckBox->isEnabled());
  // Forgets the calls of the showing, so changes() lists only what the click sends.
  flat_fake::clearCalls();
  flat_fake::queueResult("OrrinGetDirectVideoModeOn", {0});  // read by the toggle
  flat_fake::setResult("OrrinGetDirectVideoModeOn", {1});    // then by the refill
  ss->DirectVideoModeCheckBox->click();
  EXPECT_EQ(changes(), (Strings{"OrrinSetDirectVideoModeOn(1)", "OrrinComputeVideoWindow()"}));
  // The refill reads the page count once more, so the dialog is filled again rather than only
  // updated.
  EXPECT_EQ(flat_fake::count("OrrinGetNumVideoSourcePropertyPages"), 1u);
  EXPECT_TRUE(ss->DirectVideoModeCheckBox->isChecked());
  EXPECT_TRUE(ss->DVInterleavedModeCheckBox->isEnabled());
  flat_fake::clearCalls();
  ss->DVInterleavedModeCheckBox->click();
  EXPECT_EQ(changes(), (Strings{"OrrinSetDVInterleavedModeOn(1)", "OrrinComputeVideoWindow()"}));
}

TEST_F(SourceDialog, PageCountFromTheEngineIsCapped) {
  // An engine reporting two billion pages yields 256 entries, so the list is bounded.
  flat_fake::setResult("OrrinGetNumAudioSourcePropertyPages", {2000000000});
  ss->show();
  EXPECT_EQ(ss->AudioSourcePropertyComboBox->count(), 256);
}

}  // namespace
