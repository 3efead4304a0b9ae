// The pointer settings dialog in this build: the slot's values loaded
// without a call that changes anything, each control's setter with its
// arguments, the phrase list and its one line, the colour chooser, the
// automatic set-up.
#include <QColorDialog>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "TPointerSettingForm.h"
#include "up_down.h"
#include "receiver_program.h"

namespace pellamui_test {
namespace {

class PointerSettings : public ReceiverProgram {
 protected:
  TPointerSettingForm& dialog() { return *_form->PointerSettingForm; }
  // Slot values as the engine answers them: shape, phrase, colour 0xRRGGBB.
  static void engineSlot(int shape, const char* phrase, std::int64_t rgb) {
    flat_fake::setResult("PellamGetPointer", {shape});
    flat_fake::setResult("PellamGetPointerPhrase", {phrase});
    flat_fake::setResult("PellamGetPointerColor", {rgb});
  }
  // The calls that change the engine.
  static std::vector<std::string> setters() {
    std::vector<std::string> names;
    for (const std::string& name : entries())
      if (name.rfind("PellamSet", 0) == 0) names.push_back(name);
    return names;
  }
  // Shows the dialog as its action does (modally), runs `drive` in it, closes it.
  void showAndDrive(std::function<void()> drive) {
    vz_gui_test::whenShown<QDialog>([this, drive](QDialog* d) {
      EXPECT_EQ(d, &dialog());
      drive();
      d->close();
    });
    dm().PointerSettingAction->trigger();
  }
  // Types (or pastes) `phrase` over the phrase box's text and presses Enter
  // as a user does: a click puts the focus in the box, the keys go where the
  // focus is.
  // The colour chooser must not open on the way.
  void typePhrase(const char* phrase, bool paste = false) {
    QTimer::singleShot(0, [] {
      if (auto* chooser = vz_gui_test::findTopLevel<QColorDialog>()) {
        ADD_FAILURE() << "Enter opened the colour chooser";
        chooser->reject();
      }
    });
    QComboBox* phrases = dialog().PointerPhraseComboBox;
    dialog().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog()));
    QTest::mouseClick(phrases->lineEdit(), Qt::LeftButton);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, phrases);
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    if (paste) {
      QGuiApplication::clipboard()->setText(QString::fromUtf8(phrase));
      QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(focus, phrase);
    }
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(dialog().isVisible());
  }
};

TEST_F(PointerSettings, ShowingLoadsTheRememberedSlotAndSendsNothing) {
  start();
  engineSlot(10, "Kestova", 0x102030);
  flat_fake::setResult("PellamGetPointerCoordinate", {1});
  dialog().PointerSlot = 3;
  showAndDrive([this] {
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetPointer", "PellamGetPointerPhrase",
                                                   "PellamGetPointerColor", "PellamGetPointerAutomaticSetupOn",
                                                   "PellamGetPointerCoordinate"}));
    for (const char* slotted : {"PellamGetPointer", "PellamGetPointerPhrase", "PellamGetPointerColor"})
      EXPECT_EQ(flat_fake::lastCall(slotted), (Values{3})) << slotted;
    EXPECT_EQ(dialog().PointerSelectionComboBox->currentIndex(), 3);
    EXPECT_EQ(dialog().PointerShapeComboBox->currentIndex(), 10);
    EXPECT_EQ(dialog().PointerPhraseComboBox->currentText(), "Kestova");
    EXPECT_EQ(dialog().PointerColorREdit->text(), "16");
    EXPECT_EQ(dialog().PointerColorGEdit->text(), "32");
    EXPECT_EQ(dialog().PointerColorBEdit->text(), "48");
    EXPECT_EQ(dm().ColorDialog.Color, 0x10 + 0x20 * 256 + 0x30 * 65536);
    EXPECT_FALSE(dialog().PointerCoordinateDesktopWindowRadio->isChecked());
    EXPECT_TRUE(dialog().PointerCoordinateVideoWindowRadio->isChecked());
    EXPECT_TRUE(dialog().Shown);
  });
  EXPECT_FALSE(dialog().Shown);
  EXPECT_EQ(dm().CommandHistory->actionAt(0), dm().PointerSettingAction);
  EXPECT_EQ(dm().CommandHistory->kindAt(0), 1);
}

TEST_F(PointerSettings, EachControlSendsItsValueForTheSelectedSlot) {
  start();
  engineSlot(0, "", 0xFFFFFF);
  showAndDrive([this] {
    flat_fake::clearCalls();
    // Another slot: loaded, the colour edits follow without sending.
    engineSlot(7, "?", 0x00FF80);
    dialog().PointerSelectionComboBox->setCurrentIndex(4);
    emit dialog().PointerSelectionComboBox->activated(4);
    EXPECT_EQ(dialog().PointerSlot, 4);
    EXPECT_TRUE(setters().empty());
    EXPECT_EQ(dialog().PointerColorGUpDown->position(), 0xFF);

    flat_fake::clearCalls();
    dialog().PointerShapeComboBox->setCurrentIndex(8);
    emit dialog().PointerShapeComboBox->activated(8);
    dialog().PointerColorREdit->setText("300");  // the up-down keeps it within 0 to 255
    dialog().PointerCoordinateDesktopWindowRadio->click();
    const std::vector<Call> calls = flat_fake::calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].entry, "PellamSetPointer");
    EXPECT_EQ(calls[0].arguments, (Values{4, 8}));
    EXPECT_EQ(calls[1].entry, "PellamSetPointerColor");
    EXPECT_EQ(calls[1].arguments, (Values{4, 0xFFFF80}));  // R first
    EXPECT_EQ(calls[2].entry, "PellamSetPointerCoordinate");
    EXPECT_EQ(calls[2].arguments, (Values{0}));
    EXPECT_TRUE(dialog().PointerCoordinateDesktopWindowRadio->isChecked());
    EXPECT_FALSE(dialog().PointerCoordinateVideoWindowRadio->isChecked());
    EXPECT_EQ(dm().ColorDialog.Color, 0xFF + 0xFF * 256 + 0x80 * 65536);
  });
  // The slot is kept for the next showing.
  flat_fake::clearCalls();
  showAndDrive([] { EXPECT_EQ(flat_fake::lastCall("PellamGetPointer"), (Values{4})); });
}

TEST_F(PointerSettings, PhrasesGoOutOnEnterOrFromTheList) {
  start();
  showAndDrive([this] {
    QComboBox* phrases = dialog().PointerPhraseComboBox;
    flat_fake::clearCalls();
    typePhrase("Question");
    typePhrase("QUESTION");  // the same phrase in other letters: sent, not listed again
    typePhrase("Next");
    EXPECT_EQ(phrases->count(), 2);
    EXPECT_EQ(phrases->itemText(0), "Question");
    emit phrases->activated(1);  // picked from the list
    const std::vector<Call> sent = flat_fake::calls("PellamSetPointerPhrase");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].arguments, (Values{0, "Question"}));
    EXPECT_EQ(sent[1].arguments, (Values{0, "QUESTION"}));
    EXPECT_EQ(sent[2].arguments, (Values{0, "Next"}));
    EXPECT_EQ(sent[3].arguments, (Values{0, "Next"}));
    EXPECT_EQ(flat_fake::count("PellamSetPointerColor"), 0u);
  });
  EXPECT_EQ(dialog().PointerPhraseComboBox->count(), 2);  // kept while the program runs
}

// A line break pasted into the phrase shows as a space, and the phrase sent
// and listed is the one shown: each break (CR, LF, or CR LF as one) a space.
TEST_F(PointerSettings, APastedLineBreakIsTheSpaceThePhraseShows) {
  start();
  showAndDrive([this] {
    QComboBox* phrases = dialog().PointerPhraseComboBox;
    const struct {
      const char* pasted;
      const char* shown;
    } cases[] = {{"two\nlines", "two lines"}, {"one\rline", "one line"}, {"ends\r\n", "ends "},
                 {"\xE8\xB3\xAA\xE5\x95\x8F\r\n\r\n1", "\xE8\xB3\xAA\xE5\x95\x8F  1"}};
    flat_fake::clearCalls();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.pasted);
      typePhrase(c.pasted, true);
      EXPECT_EQ(phrases->currentText(), QString::fromUtf8(c.shown));
      EXPECT_EQ(flat_fake::lastCall("PellamSetPointerPhrase"), (Values{0, c.shown}));
    }
    ASSERT_EQ(phrases->count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(phrases->itemText(i), QString::fromUtf8(cases[i].shown));
  });
}

TEST_F(PointerSettings, AutomaticSetupLeavesOnlyThePhraseEditable) {
  start();
  flat_fake::setResult("PellamGetPointerAutomaticSetupOn", {1});
  showAndDrive([this] {
    TPointerSettingForm& d = dialog();
    for (QWidget* control : std::initializer_list<QWidget*>{d.PointerShapeLabel, d.PointerShapeComboBox,
                                                            d.PointerColorLabel, d.PointerColorRLabel,
                                                            d.PointerColorREdit, d.PointerColorBEdit,
                                                            d.PointerColorGUpDown, d.PointerColorChooseButton})
      EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    for (QWidget* control : std::initializer_list<QWidget*>{d.PointerSelectionComboBox, d.PointerPhraseLabel,
                                                            d.PointerPhraseComboBox})
      EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    typePhrase("auto");
    EXPECT_EQ(flat_fake::lastCall("PellamSetPointerPhrase"), (Values{0, "auto"}));
  });
}

TEST_F(PointerSettings, TheColourChooserSendsTheChosenColourOnce) {
  start();
  engineSlot(0, "", 0x203040);
  showAndDrive([this] {
    flat_fake::clearCalls();
    vz_gui_test::whenShown<QColorDialog>([](QColorDialog* chooser) {
      EXPECT_EQ(chooser->currentColor(), QColor(0x20, 0x30, 0x40));  // opens on the slot's colour
      chooser->setCurrentColor(QColor(1, 2, 3));
      chooser->accept();
    });
    dialog().PointerColorChooseButton->click();
    EXPECT_EQ(setters(), (std::vector<std::string>{"PellamSetPointerColor"}));
    EXPECT_EQ(flat_fake::lastCall("PellamSetPointerColor"), (Values{0, 0x010203}));
    EXPECT_EQ(dialog().PointerColorBEdit->text(), "3");

    vz_gui_test::whenShown<QColorDialog>([](QColorDialog* chooser) { chooser->reject(); });
    dialog().PointerColorChooseButton->click();
    EXPECT_EQ(flat_fake::count("PellamSetPointerColor"), 1u);
  });
}

TEST_F(PointerSettings, ColourEditsActOnlyWhileShown) {
  start();
  dialog().PointerColorREdit->setText("12");
  EXPECT_EQ(flat_fake::count("PellamSetPointerColor"), 0u);
}

#ifdef PELLAM_FLAT_PROXY

// Opened while the engine does not answer, the slot shows no shape, no
// phrase and no colour, its shape and colour controls and the coordinate
// take no change, and Enter sends no phrase; at the first status tick the
// engine answers, each shows the engine's value and takes changes. (The
// first shape, black and the desktop coordinate showed as the engine's, and
// a colour edit sent the two other components of black.)
TEST_F(PointerSettings, PanelShowsNoValueTheEngineLeftUnansweredUntilItAnswers) {
  start();
  engineSlot(0, "", 0);  // what unanswered queries give
  flat_fake::setResult("PellamGetPointerAutomaticSetupOn", {0});
  flat_fake::setResult("PellamGetPointerCoordinate", {0});
  reportCallsAsProxy({}, true);
  showAndDrive([this] {
    TPointerSettingForm& d = dialog();
    const auto expectShown = [&d](bool answered) {
      EXPECT_EQ(d.PointerShapeComboBox->currentIndex(), answered ? 10 : -1);
      EXPECT_EQ(d.PointerPhraseComboBox->currentText(), answered ? "Kestova" : "");
      EXPECT_EQ(d.PointerColorREdit->text(), answered ? "16" : "");
      EXPECT_EQ(d.PointerColorBEdit->text(), answered ? "48" : "");
      for (QWidget* control : std::initializer_list<QWidget*>{d.PointerShapeComboBox, d.PointerColorREdit,
                                                              d.PointerColorChooseButton,
                                                              d.PointerCoordinateDesktopWindowRadio})
        EXPECT_EQ(control->isEnabled(), answered) << control->objectName().toStdString();
      EXPECT_FALSE(d.PointerCoordinateDesktopWindowRadio->isChecked());
      EXPECT_EQ(d.PointerCoordinateVideoWindowRadio->isChecked(), answered);
    };
    expectShown(false);
    flat_fake::clearCalls();
    QTest::keyClick(d.PointerPhraseComboBox, Qt::Key_Return);
    QTest::keyClicks(d.PointerColorREdit, "2");
    EXPECT_EQ(setters(), std::vector<std::string>{});
    d.FillWaitingFields();  // still silent: still nothing
    expectShown(false);

    engineSlot(10, "Kestova", 0x102030);
    flat_fake::setResult("PellamGetPointerCoordinate", {1});
    reportCallsAsProxy();
    d.FillWaitingFields();
    expectShown(true);
    flat_fake::setOnCall(nullptr);
  });
}

#endif

}  // namespace
}  // namespace pellamui_test
