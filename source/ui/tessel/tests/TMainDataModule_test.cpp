// The data module in this build (desk or panel): each command's calls,
// the menus' states from the engine, the menus' items, the settings-file
// commands with their dialogs and error boxes.
#include <QFileDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "save_causes.h"
#include "tessel_program.h"

namespace tesselui_test {
namespace {

using DataModule = TesselProgram;

// Every action without a dialog of its own: what it calls.
TEST_F(DataModule, EachCommandMakesItsCalls) {
  struct Case {
    const char* action;
    std::vector<Call> calls;
  };
  std::vector<Case> cases = {
      {"ShowOriginalVideoSizeAction", {{"TesselSetVideoWindowMinimize", {0}}}},
      {"ShowMinVideoSizeAction", {{"TesselSetVideoWindowMinimize", {1}}}},
      {"FileAction", {}},
      {"ShowAction", {}},
      {"MulticastAction", {}},
      {"LanguageAction", {}},
      {"HelpAction", {}},
      {"MulticastShowReceiveMonitorAction", {}},
      {"ShowVideoSelectionPanelAction", {}},
  };
  if constexpr (kTesselPanel) cases.push_back({"ExitRemoteAction", {{"TesselQuit", {}}}});
  start("en");
  for (const Case& c : cases) {
    flat_fake::clearCalls();
    platform::gui::Action* a = action(c.action);
    ASSERT_NE(a, nullptr) << c.action;
    a->execute();
    const std::vector<Call> made = flat_fake::calls();
    ASSERT_EQ(made.size(), c.calls.size()) << c.action;
    for (std::size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i].entry, c.calls[i].entry) << c.action;
      EXPECT_EQ(made[i].arguments, c.calls[i].arguments) << c.action;
    }
  }
  // The windows those commands show.
  EXPECT_TRUE(_form->ReceiveMonitorForm->isVisible());
  EXPECT_TRUE(dm().ReceiveMonitorTimer->isActive());
  if constexpr (kTesselPanel) {
    EXPECT_FALSE(dm().ShowVideoSelectionPanelAction->isEnabled());
    EXPECT_FALSE(dm().ShowVideoSelectionPanel->isEnabled());
    EXPECT_EQ(_form->VideoSelectionForm, nullptr);
  } else {
    EXPECT_TRUE(dm().ShowVideoSelectionPanel->isEnabled());
    EXPECT_TRUE(_form->VideoSelectionForm->isVisible());
  }
  _form->ReceiveMonitorForm->hide();
  EXPECT_FALSE(dm().ReceiveMonitorTimer->isActive());
}

TEST_F(DataModule, OpeningAMenuShowsTheEnginesState) {
  start("en");
  for (bool minimized : {true, false}) {
    flat_fake::setResult("TesselGetVideoWindowMinimize", {minimized});
    open(dm().ShowMenuItem);
    EXPECT_EQ(dm().ShowMinVideoSizeAction->checked(), minimized);
    EXPECT_EQ(dm().ShowOriginalVideoSizeAction->checked(), !minimized);
  }
  for (int selected : {-1, 0, 3}) {
    dm().SelectedIndex = selected;
    open(dm().MulticastMenuItem);
    EXPECT_EQ(dm().MulticastDeleteMediaAction->isEnabled(), selected != -1) << selected;
  }
}

TEST_F(DataModule, MenusHoldTheirItemsInOrder) {
  start("en");
  auto texts = [](QMenu* menu) {
    QStringList items;
    for (QAction* item : menu->actions()) items << (item->isSeparator() ? "-" : item->text());
    return items;
  };
  QStringList file = {"&Load Settings", "&Save Settings", "-"};
  if constexpr (kTesselPanel) file << "Remote Ex&it" << "-";
  file << "&Exit";
  EXPECT_EQ(texts(dm().FileMenuItem), file);
  EXPECT_EQ(texts(dm().ShowMenuItem),
            (QStringList{"&Video Selection Panel", "-", "&Original Video Size", "&Minimize Video Size"}));
  EXPECT_EQ(texts(dm().MulticastMenuItem), (QStringList{"&Add Video", "&Remove Video", "-", "Receive &Monitor", "-",
                                                        "R&emote Control Settings"}));
  EXPECT_EQ(texts(dm().LanguageMenuItem), (QStringList{"&Japanese", "&English"}));
  EXPECT_EQ(texts(dm().HelpMenuItem), QStringList{"&Version Info."});
  QStringList bar;
  for (QAction* item : dm().MainMenu->actions()) bar << item->text();
  EXPECT_EQ(bar, (QStringList{"&File", "&Display", "&Multicast", "&Language", "&Help"}));
}

// A file for the open dialog to choose.
void makeEmptyFile(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The settings-file commands: the file chosen goes to the library; a
// refusal shows its box; a cancelled dialog calls nothing.
TEST_F(DataModule, SettingsFileCommands) {
  const struct {
    const char* action;
    const char* entry;
    bool result;
    const char* box;
  } cases[] = {
      {"ReadIniFileAction", "TesselReadIniFile", true, ""},
      {"ReadIniFileAction", "TesselReadIniFile", false, "Failed to Load setting."},
      {"WriteIniFileAction", "TesselWriteIniFile", true, ""},
      {"WriteIniFileAction", "TesselWriteIniFile", false, "Failed to Save setting."},
  };
  start("en");
  const QString existing = _dir.filePath("streams.ini");
  ASSERT_NO_FATAL_FAILURE(makeEmptyFile(existing));
  for (const auto& c : cases) {
    const bool read = std::string(c.entry) == "TesselReadIniFile";
    // Saved to a new file: the save dialog asks before it overwrites one.
    const QString path = read ? existing : _dir.filePath("new.ini");
    flat_fake::clearCalls();
    flat_fake::setResult(c.entry, {c.result});
    BoxSeen box;
    QString title;
    vz_gui_test::whenShown<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      if (*c.box != '\0') answerNextBox(box);
      dialog->selectFile(path);
      static_cast<QDialog*>(dialog)->accept();
    });
    action(c.action)->execute();
    EXPECT_EQ(title, read ? "Load Settings" : "Save Settings");
    EXPECT_EQ(flat_fake::lastCall(c.entry), (Values{path.toStdString()})) << c.action;
    EXPECT_EQ(box.text, c.box) << c.action;
  }
  flat_fake::clearCalls();
  vz_gui_test::whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  action("ReadIniFileAction")->execute();
  EXPECT_EQ(flat_fake::count("TesselReadIniFile"), 0u);
}

// A failed read names the first stream of its file not added, else (in the
// remote control) the call that got no reply, never one whose reply was
// lost and that was answered when asked again.
TEST_F(DataModule, AFailedReadNamesTheStreamNotAddedElseTheUnansweredCall) {
  const struct {
    flat_fake::Events raised;
    const char* shown;
    bool byTheDesk;  // the desk's engine raises it too
  } cases[] = {
      {{{"SettingNotApplied", "MediaReceiver1Address"}, {"SettingNotApplied", "MediaReceiver3Address"}},
       "Failed to Load setting.\nThe setting was not applied. (MediaReceiver1Address)", true},
      {{{"InvokeFailed", "getMediaReceiverAddress"}},
       "Failed to Load setting.\nThere is no response. (getMediaReceiverAddress)", false},
      {{{"InvokeFailed", "getMediaReceiverAddress"}, {"InvokeSucceeded", "getMediaReceiverAddress"}},
       "Failed to Load setting.", false},
  };
  start("en");
  const QString path = _dir.filePath("streams.ini");
  ASSERT_NO_FATAL_FAILURE(makeEmptyFile(path));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    flat_fake::answerRaising("TesselReadIniFile", c.raised, {0});
    BoxSeen box;
    vz_gui_test::whenShown<QFileDialog>([&](QFileDialog* dialog) {
      answerNextBox(box);
      dialog->selectFile(path);
      static_cast<QDialog*>(dialog)->accept();
    });
    action("ReadIniFileAction")->execute();
    EXPECT_EQ(box.text, kTesselPanel || c.byTheDesk ? c.shown : "Failed to Load setting.");
  }
}

// A failed save names its cause: in the remote control the call that stayed
// unanswered, else what the errno its entry left names of the file (it was
// the failed-save message alone); a reply lost and asked again is no cause.
TEST_F(DataModule, AFailedSaveNamesItsCause) {
  start("en");
  const QString path = _dir.filePath("new.ini");  // a new file: no question to overwrite
  for (const vz_gui_test::SaveCause& c : vz_gui_test::saveCauses("getMediaReceiverAddress")) {
    if (c.remote && !kTesselPanel) continue;
    SCOPED_TRACE(c.shown.toStdString());
    flat_fake::answerFailing("TesselWriteIniFile", c.raised, c.error);
    BoxSeen box;
    vz_gui_test::whenShown<QFileDialog>([&](QFileDialog* dialog) {
      answerNextBox(box);
      dialog->selectFile(path);
      static_cast<QDialog*>(dialog)->accept();
    });
    action("WriteIniFileAction")->execute();
    EXPECT_EQ(box.text, c.shown);
  }
  flat_fake::setAnswer("TesselWriteIniFile", nullptr);
}

TEST_F(DataModule, AboutBoxClosesWithItsOKButton) {
  start("en");
  bool shown = false;
  vz_gui_test::whenShown<QDialog>([&](QDialog* dialog) {
    shown = dialog == _form->VersionInfoForm.get();
    QTest::mouseClick(_form->VersionInfoForm->VersionInfoOKButton, Qt::LeftButton);
  });
  dm().VersionInfoAction->execute();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(_form->VersionInfoForm->isVisible());
  EXPECT_EQ(_form->VersionInfoForm->VersionInfoOKButton->text(), "OK");
}

TEST_F(DataModule, ExitClosesTheProgramOnceTheCommandReturned) {
  start("en");
  dm().ExitAction->execute();
  EXPECT_TRUE(_form->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !_form->isVisible(); }, 2000));
  EXPECT_EQ(_form->MainDataModule, nullptr);
}

}  // namespace
}  // namespace tesselui_test
