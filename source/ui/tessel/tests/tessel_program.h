// The multi-stream program of this build (desk or panel) started over the
// recording fake: its main form with every window, shown off screen, with
// its language files in a folder of its own; and the fake playing the
// engine's list of streams.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "TMainDataModule.h"
#include "TMultiReceiverMainForm.h"
#include "TesselLanguage.h"
#include "flat_fake.h"
#include "program_test.h"
#include "tessel_build.h"

namespace tesselui_test {

using flat_fake::Call;
using flat_fake::Values;

using flat_fake::entries;
using flat_fake::reportCallsAsProxy;

// The fake as the engine's list of streams: the count and each address
// answer from `streams`; an add appends its address (in the desk after
// asking for a panel with "AddMediaReceiver", as the engine does) unless
// the address is refused; a removal of a listed index takes it out and
// tells the desk with "RemoveMediaReceiver".
class FakeStreams {
 public:
  FakeStreams() {
    flat_fake::setAnswer("TesselGetNumMediaReceiver",
                         [this](const Values&) -> Values { return {static_cast<std::int64_t>(streams.size())}; });
    flat_fake::setAnswer("TesselGetMediaReceiverAddress", [this](const Values& arguments) -> Values {
      const std::int64_t i = std::get<std::int64_t>(arguments.at(0));
      return {i >= 0 && i < static_cast<std::int64_t>(streams.size()) ? streams[static_cast<std::size_t>(i)]
                                                                       : std::string()};
    });
    flat_fake::setAnswer("TesselAddMediaReceiver", [this](const Values& arguments) -> Values {
      const std::string address = std::get<std::string>(arguments.at(0));
      if constexpr (!kTesselPanel) {
        AddMediaReceiverInfo info{address.c_str(), 0};
        flat_fake::raise("AddMediaReceiver", reinterpret_cast<std::intptr_t>(&info));
        windows.push_back(info.window);
      }
      if (refused.count(address) > 0) return {0};
      streams.push_back(address);
      return {1};
    });
    flat_fake::setAnswer("TesselRemoveMediaReceiver", [this](const Values& arguments) -> Values {
      const std::int64_t i = std::get<std::int64_t>(arguments.at(0));
      if (i < 0 || i >= static_cast<std::int64_t>(streams.size())) return {0};
      streams.erase(streams.begin() + i);
      if constexpr (!kTesselPanel) flat_fake::raise("RemoveMediaReceiver", static_cast<std::intptr_t>(i));
      return {1};
    });
  }

  // Removals a remote control asked for, each holding its stream as the
  // engine does: a pop answers the index of the oldest one still listed, as
  // the list stands then.
  void requestRemovals(const std::vector<std::string>& addresses) {
    requested.insert(requested.end(), addresses.begin(), addresses.end());
    flat_fake::setAnswer("TesselCheckRequestRemoveMediaReceiver", [this](const Values&) -> Values {
      while (!requested.empty()) {
        const auto at = std::find(streams.begin(), streams.end(), requested.front());
        requested.erase(requested.begin());
        if (at != streams.end()) return {1, static_cast<std::int64_t>(at - streams.begin())};
      }
      return {0};
    });
  }

  std::vector<std::string> streams;
  std::set<std::string> refused;  // adds of these fail
  std::vector<HWND> windows;      // the window handed back at each "AddMediaReceiver"
  std::vector<std::string> requested;  // removals asked for, oldest first
};

// The text and title of the next message box, answered with `button`.
struct BoxSeen {
  QString text;
  QString title;
  int shown = 0;
};

inline void answerNextBox(BoxSeen& seen, QMessageBox::StandardButton button = QMessageBox::Ok) {
  vz_gui_test::whenShown<QMessageBox>([&seen, button](QMessageBox* box) {
    seen.text = box->text();
    seen.title = box->windowTitle();
    ++seen.shown;
    box->done(button);
  });
}

// Answers every message box that opens while it lives, with `buttons` in
// turn (OK after them), and keeps their texts.
class BoxAnswers {
 public:
  explicit BoxAnswers(std::vector<QMessageBox::StandardButton> buttons) : _buttons(std::move(buttons)) {
    QObject::connect(&_timer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      texts << box->text();
      box->done(texts.size() <= static_cast<qsizetype>(_buttons.size()) ? _buttons[texts.size() - 1]
                                                                          : QMessageBox::Ok);
    });
    _timer.start(5);
  }
  QStringList texts;

 private:
  std::vector<QMessageBox::StandardButton> _buttons;
  QTimer _timer;
};

class TesselProgram : public vz_gui_test::ProgramTest<TMultiReceiverMainForm> {
 protected:
  TesselProgram() : ProgramTest(kTesselPanel ? "tesselpanel" : "tesseldesk", kTesselGuiSection) {}
  void TearDown() override {
    _form.reset();
    _streams.reset();
    ProgramTest::TearDown();
  }

  // The fake as the engine's list, holding `listed`.
  FakeStreams& streams(std::vector<std::string> listed = {}) {
    _streams = std::make_unique<FakeStreams>();
    _streams->streams = std::move(listed);
    return *_streams;
  }

  // A status tick by hand, its answer shown. The running timer may have
  // started a tick of its own, which would have this one skipped: that one
  // is settled first.
  void statusTick() {
    _form->MultiReceiverTick.settle();
    ASSERT_TRUE(_form->MultiReceiverTimer.tick());
    _form->MultiReceiverTick.settle();
  }
  // The receive monitor's tick alike.
  void monitorTick() {
    _form->ReceiveMonitorTick.settle();
    _form->MainDataModule->ReceiveMonitorTimerTimer();
    _form->ReceiveMonitorTick.settle();
  }

  std::unique_ptr<FakeStreams> _streams;
};

}  // namespace tesselui_test
