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
#include "program_test.h"
#include "pellam_build.h"

namespace pellamui_test {

using flat_fake::Call;
using flat_fake::Values;

using flat_fake::entries;
using flat_fake::reportCallsAsProxy;

class ReceiverProgram : public vz_gui_test::ProgramTest<TReceiverMainForm> {
 protected:
  ReceiverProgram() : ProgramTest(kPellamPanel ? "pellampanel" : "pellamdesk", kPellamGuiSection) {}
  void created(TReceiverMainForm& form) override {
    form.ReceiverTimer.setEnabled(false);  // the tests tick it themselves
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
};

}  // namespace pellamui_test
