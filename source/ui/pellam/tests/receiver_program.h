// The receiver program of this build (desk or panel) started over the
// recording fake: its main form with every window, shown off screen, with
// its language files in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PellamCommandHistory.h"
#include "PellamLanguage.h"
#include "TMainDataModule.h"
#include "TReceiverMainForm.h"
#include "flat_fake.h"
#include "gui_program.h"
#include "gui_app.h"
#include "pellam_build.h"

namespace pellamui_test {

using flat_fake::Call;
using flat_fake::Values;

using flat_fake::entries;
using flat_fake::reportCallsAsProxy;

class ReceiverProgram : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    flat_fake::reset();
    ASSERT_TRUE(_dir.isValid());
    _programPath = _dir.filePath(kPellamPanel ? "pellampanel" : "pellamdesk");
  }
  void TearDown() override {
    _form.reset();
    flat_fake::reset();
    AppTest::TearDown();
  }

  // Starts the program in `language` ("" for none stored), shows its main
  // form and forgets the start's calls.
  TReceiverMainForm& start(const char* language = "en") {
    if (*language != '\0') flat_fake::setRegistry(kPellamGuiSection, "Language", language);
    _form = TReceiverMainForm::create(_programPath);
    EXPECT_NE(_form, nullptr);
    _form->ReceiverTimer.setEnabled(false);  // the tests tick it themselves
    _form->show();
    QApplication::processEvents();
    flat_fake::clearCalls();
    return *_form;
  }

  // One status tick as the timer runs it, its answer waited for and shown;
  // false when it did not run (paused).
  bool tick() {
    const bool ran = _form->ReceiverTimer.tick();
    _form->ReceiverTick.settle();
    return ran;
  }

  // The desk's video panel fitted to a video of `width` x `height`: as high,
  // and as wide unless the menu bar or the status bar needs more.
  QSize fitted(int width, int height) { return {std::max(width, BarsWidth(_form.get())), height}; }

  TMainDataModule& dm() { return *_form->MainDataModule; }
  PellamLanguage& language() { return *_form->Language; }
  QString message(int index) { return language().getMessage(index); }
  // The action named `name` of any of the data module's lists, or null.
  platform::gui::Action* action(const QString& name) {
    return dm().findChild<platform::gui::Action*>(name, Qt::FindChildrenRecursively);
  }
  // What opening `menu` does: its actions' Updates, then its own action.
  static void open(QMenu* menu) { emit menu->aboutToShow(); }

  QTemporaryDir _dir;
  QString _programPath;
  std::unique_ptr<TReceiverMainForm> _form;
};

}  // namespace pellamui_test
