// Ending a Qt program on a signal: each of SIGTERM, SIGINT and SIGHUP runs
// the end on the GUI thread, also while a message box waits in its own event
// loop, which the end closes; a box raised after that answers at once; the
// end is pending from the handler on.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "gui_app.h"
#include "signal_end.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;

class SignalEndTest : public vz_gui_test::AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalEndTest, EndsAWaitingBoxAndLaterOnesAnswerAtOnce) {
  int ends = 0;
  {
    platform::gui::SignalEnd end([&] {
      ++ends;
      platform::gui::closeModalWindows();
    });
    bool shown = false;
    vz_gui_test::whenShown<QMessageBox>([&](QMessageBox*) {
      shown = true;
      ::raise(GetParam());
    });
    EXPECT_EQ(platform::messageBox("waiting", "Error", MessageBoxButtons::AbortRetryIgnore), MessageBoxAnswer::Abort);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(end.received());
    EXPECT_EQ(ends, 1);
    // Ending: no box waits any more.
    EXPECT_EQ(platform::messageBox("later", "Error", MessageBoxButtons::YesNo), MessageBoxAnswer::No);
  }
  // Gone: boxes show again, and the signal's own handling is back.
  vz_gui_test::whenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  EXPECT_EQ(platform::messageBox("again", "Error", MessageBoxButtons::YesNo), MessageBoxAnswer::Yes);
  struct sigaction now {};
  sigaction(GetParam(), nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// The end is pending from the moment the handler ran, before the GUI thread
// has read the signal and run the end (a walk of remote calls on the GUI
// thread stops at it), and no more once the SignalEnd goes.
TEST_P(SignalEndTest, PendingFromTheHandlerUntilItGoes) {
  int ends = 0;
  {
    platform::gui::SignalEnd end([&ends] { ++ends; });
    EXPECT_FALSE(platform::gui::SignalEnd::pending());
    ::raise(GetParam());
    EXPECT_TRUE(platform::gui::SignalEnd::pending());
    EXPECT_FALSE(end.received());
    EXPECT_TRUE(QTest::qWaitFor([&end] { return end.received(); }, 10000));
    EXPECT_TRUE(platform::gui::SignalEnd::pending());
  }
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(platform::gui::SignalEnd::pending());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace
