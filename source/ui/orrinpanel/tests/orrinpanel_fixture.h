// The sender panel under test: the whole program (main form, data module,
// dialogs, language object) against the recording fake of the sender's
// flat interface, built as the proxy's programs see the header. Language
// files live beside a program path in a temporary folder.
//
// Verbs: start() makes the main form (what the fake answers is programmed
// before), open(menu) runs what opening a menu runs, calls() lists what
// the program asked the engine since the last clearCalls(), as
// "Entry(argument, ...)" with texts in double quotes.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "OrrinCommandHistory.h"
#include "OrrinLanguage.h"
#include "TMainDataModule.h"
#include "TSenderMainForm.h"
#include "flat_fake.h"
#include "gui_app.h"
#include "orrinpanel_forms.h"

namespace orrinpanel_test {

// One recorded call as text.
inline std::string describe(const flat_fake::Call& call) {
  std::string text = call.entry + "(";
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    if (i > 0) text += ", ";
    if (const auto* n = std::get_if<std::int64_t>(&call.arguments[i]))
      text += std::to_string(*n);
    else
      text += "\"" + std::get<std::string>(call.arguments[i]) + "\"";
  }
  return text + ")";
}

class PanelTest : public vz_gui_test::AppTest {
 protected:
  using Strings = std::vector<std::string>;

  void SetUp() override {
    AppTest::SetUp();
    flat_fake::reset();
    selectionsHold();
    ASSERT_TRUE(_folder.isValid());
  }

  // The sender as it acts on a selection: its getter answers the index
  // selected from then on (the program reads it back). A selection whose
  // request is lost is left out: the first `lost` of each list.
  static void selectionsHold(int lost = 0) {
    static constexpr std::pair<const char*, const char*> kLists[] = {
        {"OrrinSetVideoSource", "OrrinGetVideoSource"},
        {"OrrinSetAudioSource", "OrrinGetAudioSource"},
        {"OrrinSetVideoEncoder", "OrrinGetVideoEncoder"},
        {"OrrinSetAudioEncoder", "OrrinGetAudioEncoder"}};
    for (const auto& list : kLists) {
      flat_fake::setAnswer(list.first, [get = list.second, left = std::make_shared<int>(lost)](const flat_fake::Values& a) {
        if (*left > 0)
          --*left;
        else
          flat_fake::setResult(get, {a.at(0)});
        return flat_fake::Values{};
      });
    }
  }
  void TearDown() override {
    form.reset();
    flat_fake::reset();
    AppTest::TearDown();
  }

  // The program's path: its language files are "<path>_<code>.lng".
  QString programPath() const { return _folder.filePath("orrinpanel"); }
  QString languageFile(const QString& code) const { return programPath() + "_" + code + ".lng"; }
  QString tempPath(const QString& name) const { return _folder.filePath(name); }

  // Starts the program in `language` and forgets the calls of the start.
  void start(const char* language = "ja") {
    flat_fake::setRegistry("SenderRemote", "Language", language);
    form = TSenderMainForm::create(programPath());
    ASSERT_NE(form, nullptr);
    flat_fake::clearCalls();
  }
  TMainDataModule& dm() const { return *MainDataModule; }

  // What opening `menu` runs: the Update of its items' actions, then the
  // Execute of its own action.
  static void open(QMenu* menu) { emit menu->aboutToShow(); }

  static Strings calls() {
    Strings list;
    for (const flat_fake::Call& call : flat_fake::calls()) list.push_back(describe(call));
    return list;
  }
  // The calls of the entries that change the engine (the getters left out: the
  // status timer asks at any time, more often while a slow run holds a dialog open).
  static Strings changes() {
    Strings list;
    for (const flat_fake::Call& call : flat_fake::calls())
      if (call.entry.rfind("OrrinGet", 0) != 0 && call.entry.rfind("OrrinIs", 0) != 0) list.push_back(describe(call));
    return list;
  }

  // The captions of the items between the markers of `span`.
  static QStringList captions(const platform::gui::MenuSpan& span) {
    QStringList list;
    for (QAction* item : span.items()) list << (item->isSeparator() ? QString("-") : item->text());
    return list;
  }
  static QStringList checkedCaptions(const platform::gui::MenuSpan& span) {
    QStringList list;
    for (QAction* item : span.items())
      if (item->isChecked()) list << item->text();
    return list;
  }

  // The command history's entries as the operation menu shows them.
  QStringList history() {
    open(dm().OperationMenuItem);
    return captions(*dm().OperationHistoryItems);
  }

  std::unique_ptr<TSenderMainForm> form;

 private:
  QTemporaryDir _folder;
};

// Takes the text of the next message box into `text` and closes it.
inline void answerNextBox(QString& text) {
  vz_gui_test::whenShown<QMessageBox>([&text](QMessageBox* box) {
    text = box->text();
    box->done(QMessageBox::Ok);
  });
}

// Runs `run`, which opens the modal `dialog`, and `drive` on it once it
// shows (drive closes it).
template <class Dialog, class Drive, class Run>
void whileShown(Dialog* dialog, Drive drive, Run run) {
  vz_gui_test::whenShown<QDialog>([dialog, drive](QDialog* shown) {
    EXPECT_EQ(shown, dialog);
    if (shown == dialog)
      drive(dialog);
    else
      shown->close();
  });
  run();
}

}  // namespace orrinpanel_test
