// The main form and the program flow, in this build (desk or panel): start
// and stop of the library, the language's registry value, the add and
// remove rules with their boxes, the Delete key and the library's events.
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <thread>

#include "TVersionInfoForm.h"
#include "tessel_program.h"
#include "video_panels.h"

namespace tesselui_test {
namespace {

using Program = TesselProgram;

TEST_F(Program, StartsTheLibraryThenRegistersAndReadsItsLanguage) {
  _form = TMultiReceiverMainForm::create(_programPath);
  ASSERT_NE(_form, nullptr);
  const std::vector<std::string> names = entries();
  ASSERT_GE(names.size(), 4u);
  // The stored language first: a box the start shows speaks it.
  EXPECT_EQ(names[0], "TesselReadRegistry");
  EXPECT_EQ(names[1], "TesselInitialize");
  EXPECT_EQ(flat_fake::lastCall("TesselSetUICallbackFunction")->at(1),
            flat_fake::Value(reinterpret_cast<std::intptr_t>(_form.get())));
  EXPECT_EQ(flat_fake::lastCall("TesselReadRegistry"), (Values{kTesselGuiSection, "Language", "ja"}));
  EXPECT_EQ(flat_fake::count("TesselWriteRegistry"), 0u);
  EXPECT_TRUE(_form->MultiReceiverTimer.enabled());
  EXPECT_EQ(_form->MultiReceiverTimer.interval(), 1000);
  // The stored language ("ja" by default) is applied.
  EXPECT_EQ(_form->windowTitle(), kTesselPanel ? "Varzel（遠隔制御）" : "Varzel");
  EXPECT_EQ(_form->size(), QSize(493, 325));
  EXPECT_EQ(dm().SelectedIndex, -1);
  if constexpr (kTesselPanel) {
    ASSERT_NE(_form->VideoStringGrid, nullptr);
    EXPECT_EQ(_form->VideoRenderBaseScrollBox, nullptr);
    const QTableWidget& grid = *_form->VideoStringGrid;
    EXPECT_EQ(grid.rowCount(), 1);  // the empty row under the header
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), "Address:");
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "Caption:");
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), "Status:");
    EXPECT_EQ(grid.columnWidth(0), 128);
    EXPECT_EQ(grid.columnWidth(1), 193);
  } else {
    EXPECT_EQ(_form->VideoStringGrid, nullptr);
    ASSERT_NE(_form->VideoRenderBaseScrollBox, nullptr);
    EXPECT_TRUE(_form->VideoRenderBaseScrollBox->panels().empty());
  }
}

TEST_F(Program, ALibraryThatDoesNotStartEndsTheProgramWithNothingWritten) {
  flat_fake::setResult("TesselInitialize", {0});
  EXPECT_EQ(TMultiReceiverMainForm::create(_programPath), nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"TesselReadRegistry", "TesselInitialize", "TesselShutdown"}));
}

TEST_F(Program, ClosingWritesTheLanguageThenTheLibraryShutsDown) {
  start("en");
  ASSERT_TRUE(_form->close());
  EXPECT_FALSE(_form->MultiReceiverTimer.enabled());
  EXPECT_EQ(_form->MainDataModule, nullptr);
  EXPECT_EQ(_form->Language, nullptr);
  EXPECT_EQ(flat_fake::registry(kTesselGuiSection, "Language"), "en");
  // The panel stops its library as it closes, the desk when its form goes.
  EXPECT_EQ(flat_fake::count("TesselShutdown"), kTesselPanel ? 1u : 0u);
  _form.reset();
  EXPECT_EQ(entries().back(), "TesselShutdown");
  EXPECT_EQ(flat_fake::count("TesselShutdown"), 1u);
}

TEST_F(Program, AnUnknownStoredLanguageAppliesNothing) {
  start("xx");
  // The design captions stay; the messages are empty until a language is chosen.
  EXPECT_EQ(_form->windowTitle(), kTesselPanel ? "Varzel（遠隔制御）" : "Varzel");
  EXPECT_EQ(message(language().DW_ERROR), "");
  language().menuItemClick(language().getMenuItem(1));
  EXPECT_EQ(message(language().DW_ERROR), "Error");
  EXPECT_EQ(_form->windowTitle(), kTesselPanel ? "Varzel (Remote)" : "Varzel");
}

// The add rule: an address that is no multicast group, or one listed as it
// stands, is refused before any add (in the panel, before anything is sent
// to the desk); a failed add tells so in a box.
TEST_F(Program, AddRule) {
  const struct {
    const char* address;
    unsigned queries;  // of the listed addresses, up to the one that matched
    bool sent;         // the add went to the library
    bool refusedByEngine;
    bool added;
    const char* box;  // empty: none
  } cases[] = {
      {"239.1.1.2", 2, false, false, false, "Address is already exist."},
      {"239.1.1.9", 3, true, false, true, ""},
      {"ff15::ab", 3, false, false, false, "Address is already exist."},
      {"FF15::AB", 3, true, false, true, ""},  // the listed group in another spelling
      {"239.1.1.7", 3, true, true, false, "The addition of video reception went wrong."},
      // No multicast group: a trailing blank, a name, a byte out of range, a unicast address.
      {"239.1.1.2 ", 0, false, false, false, "The addition of video reception went wrong."},
      {"hello", 0, false, false, false, "The addition of video reception went wrong."},
      {"234.5.6.300", 0, false, false, false, "The addition of video reception went wrong."},
      {"192.168.1.1", 0, false, false, false, "The addition of video reception went wrong."},
  };
  start("en");
  // Only this test's calls: no status tick lists the streams while a box shows.
  _form->MultiReceiverTimer.setEnabled(false);
  for (const auto& c : cases) {
    FakeStreams& fake = streams({"239.1.1.1", "239.1.1.2", "ff15::ab"});
    if (c.refusedByEngine) fake.refused.insert(c.address);
    flat_fake::clearCalls();
    BoxSeen box;
    if (*c.box != '\0') answerNextBox(box);
    EXPECT_EQ(_form->AddReceiver(c.address), c.added) << c.address;
    EXPECT_EQ(box.text, c.box) << c.address;
    if (*c.box != '\0') {
      EXPECT_EQ(box.title, "Error");
    }
    EXPECT_EQ(flat_fake::count("TesselAddMediaReceiver"), c.sent ? 1u : 0u) << c.address;
    if (c.sent) {
      EXPECT_EQ(flat_fake::lastCall("TesselAddMediaReceiver"), (Values{c.address}));
    }
    // Only the list queries come before the add.
    EXPECT_EQ(flat_fake::count("TesselGetMediaReceiverAddress"), c.queries) << c.address;
  }
}

TEST_F(Program, RemoveRuleTellsAFailureInABox) {
  start("en");
  streams({"239.1.1.1"});
  EXPECT_TRUE(_form->RemoveReceiver(0));
  BoxSeen box;
  answerNextBox(box);
  EXPECT_FALSE(_form->RemoveReceiver(3));
  EXPECT_EQ(box.text, "Deletion of video reception went wrong.");
  EXPECT_EQ(box.title, "Error");
  const std::vector<Call> removals = flat_fake::calls("TesselRemoveMediaReceiver");
  ASSERT_EQ(removals.size(), 2u);
  EXPECT_EQ(removals[1].arguments, (Values{3}));
}

// Delete on key-up: nothing without a selection; asks first; Yes removes
// and clears the selection even when the removal fails; No keeps it. (The
// panel asks the desk to remove only a stream it still lists: with none,
// its box says the list changed.)
TEST_F(Program, DeleteKey) {
  const struct {
    int selected;
    QMessageBox::StandardButton answer;
    bool removalWorks;
    int removals;
    int selectedAfter;
    int boxes;  // the question, and the error box of a failed removal
  } cases[] = {
      {-1, QMessageBox::Yes, true, 0, -1, 0},
      {1, QMessageBox::No, true, 0, 1, 1},
      {1, QMessageBox::Yes, true, 1, -1, 1},
      {1, QMessageBox::Yes, false, kTesselPanel ? 0 : 1, -1, 2},
  };
  start("en");
  QWidget* target = kTesselPanel ? static_cast<QWidget*>(_form->VideoStringGrid) : _form.get();
  for (const auto& c : cases) {
    streams(c.removalWorks ? std::vector<std::string>{"239.1.1.1", "239.1.1.2"} : std::vector<std::string>{});
    flat_fake::clearCalls();
    dm().SelectedIndex = c.selected;
    dm().SelectedAddress = "239.1.1.2";  // as the panel's grid showed it
    BoxSeen question;
    BoxSeen error;
    if (c.boxes > 0) answerNextBox(question, c.answer);
    if (c.boxes > 1) QTimer::singleShot(50, [&error] { answerNextBox(error); });
    QTest::keyClick(target, Qt::Key_Delete);
    EXPECT_EQ(flat_fake::count("TesselRemoveMediaReceiver"), static_cast<std::size_t>(c.removals));
    if (c.removals > 0) {
      EXPECT_EQ(flat_fake::lastCall("TesselRemoveMediaReceiver"), (Values{1}));
    }
    EXPECT_EQ(dm().SelectedIndex, c.selectedAfter);
    EXPECT_EQ(question.shown, c.boxes > 0 ? 1 : 0);
    if (c.boxes > 0) {
      EXPECT_EQ(question.text, "Are you OK?");
      EXPECT_EQ(question.title, "Delete");
    }
    EXPECT_EQ(error.shown, c.boxes > 1 ? 1 : 0);
  }
  // Other keys do nothing.
  dm().SelectedIndex = 0;
  flat_fake::clearCalls();
  QTest::keyClick(target, Qt::Key_Backspace);
  EXPECT_EQ(flat_fake::count("TesselRemoveMediaReceiver"), 0u);
  EXPECT_EQ(dm().SelectedIndex, 0);
}

// The question before a removal has its buttons in the language chosen
// too, also after a change in the language menu.
TEST_F(Program, DeleteQuestionButtonsFollowTheLanguage) {
  const struct {
    int language;
    const char* yes;
    const char* no;
  } cases[] = {{0, "はい(&Y)", "いいえ(&N)"}, {1, "&Yes", "&No"}, {0, "はい(&Y)", "いいえ(&N)"}};
  start("ja");
  QWidget* target = kTesselPanel ? static_cast<QWidget*>(_form->VideoStringGrid) : _form.get();
  streams({"239.1.1.1"});
  for (const auto& c : cases) {
    language().getMenuItem(c.language)->trigger();
    dm().SelectedIndex = 0;
    QStringList buttons;
    vz_gui_test::whenShown<QMessageBox>([&buttons](QMessageBox* box) {
      buttons = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
      box->done(QMessageBox::No);
    });
    QTest::keyClick(target, Qt::Key_Delete);
    EXPECT_EQ(buttons, (QStringList{QString::fromUtf8(c.yes), QString::fromUtf8(c.no)})) << c.language;
  }
}

TEST_F(Program, EventsOfOtherNamesAreIgnored) {
  start("en");
  for (const char* name : {"ResizeForm", "invokefailed", "", "TimerStop "}) {
    EXPECT_EQ(flat_fake::raise(name, 0), 0);
  }
  EXPECT_EQ(_form->HandleUIEvent(nullptr, 0), 0);
  EXPECT_FALSE(_form->NoResponse);
  EXPECT_FALSE(_form->MultiReceiverTimer.paused());
}

}  // namespace
}  // namespace tesselui_test
