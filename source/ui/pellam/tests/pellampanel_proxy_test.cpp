// Pellampanel over the receiver's proxy library: against an engine that
// does not answer, each tick costs one unanswered call and the panel says
// so; against Pellamdesk on another host (its own X client), the panel
// shows and changes the desk's engine and ends the desk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PellamLanguage.h"
#include "TMainDataModule.h"
#include "TReceiveMonitorForm.h"
#include "TReceiverMainForm.h"
#include "gui_app.h"
#include "host_process.h"
#include "netns_test.h"
#include "pellam_flat.h"
#include "pellamproxy_library.h"
#include "proxy_testing.h"
#include "status_timer.h"

namespace {

using namespace std::chrono_literals;

class PanelOverProxy : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    if (proxytest::hostNames().size() < 2) GTEST_SKIP() << "needs tools/netns-hosts 2";
    AppTest::SetUp();
    ASSERT_TRUE(proxytest::registerModules());
    PellamWriteRegistry("ReceiverRemote", "Language", "en");
    _form = TReceiverMainForm::create(_dir.filePath("pellampanel"));
    ASSERT_NE(_form, nullptr);
    _form->ReceiverTimer.setEnabled(false);  // ticked by the tests
    // Every remote call the panel makes, on its way to the form.
    PellamSetCallbackFunction(&PanelOverProxy::note, this);
  }
  void TearDown() override {
    _form.reset();
    AppTest::TearDown();
  }

  static int note(const char* event, std::intptr_t datum, void* user) {
    auto* self = static_cast<PanelOverProxy*>(user);
    self->_calls.push_back(std::string(event) + " " + (datum ? reinterpret_cast<const char*>(datum) : ""));
    return self->_form->HandleUIEvent(event, datum);
  }
  std::vector<std::string> takeCalls() { return std::exchange(_calls, {}); }

  // Pellamdesk on host 1, once its engine answers on the group.
  void startDesk() {
    _desk = std::make_unique<proxytest::HostProcess>(1, std::vector<std::string>{VZ_DESK});
    ASSERT_TRUE(_desk->started());
    proxytest::waitForRepliesUpTo(*pellamproxy::proxy(), 1000);  // a loaded machine answers late
    ASSERT_TRUE(eventually([] { return std::string(PellamGetAddress()) == "234.5.6.7"; }, 30s));
    takeCalls();
  }
  TMainDataModule& dm() { return *_form->MainDataModule; }

  QTemporaryDir _dir;
  std::unique_ptr<TReceiverMainForm> _form;
  std::vector<std::string> _calls;
  std::unique_ptr<proxytest::HostProcess> _desk;
};

// No engine on the group: a tick and a monitor tick cost one time-out each,
// not one per call, and the status bar tells.
TEST_F(PanelOverProxy, SilentEngineCostsOneUnansweredCallPerTick) {
  EXPECT_TRUE(_form->ReceiverTimer.tick());
  EXPECT_EQ(takeCalls(), std::vector<std::string>{"InvokeFailed getValid"});
  EXPECT_EQ(_form->StatusText(0), "There is no response.");
  EXPECT_TRUE(_form->NoResponse);

  _form->ReceiveMonitorForm->ReceiveMonitorTimerTimer();
  EXPECT_EQ(takeCalls(), std::vector<std::string>{"InvokeFailed getVideoReceiverMainReceiveRate"});

  // The remote quit is sent without waiting for anything.
  dm().ExitRemoteAction->trigger();
  EXPECT_EQ(takeCalls(), std::vector<std::string>{"InvokeSucceeded quit"});
}

TEST_F(PanelOverProxy, DrivesADeskOnAnotherHost) {
  startDesk();
  _form->ReceiverTimer.tick();
  EXPECT_EQ(_form->StatusText(0), "No Data Received: ");  // running, no sender on the group
  EXPECT_FALSE(_form->NoResponse);

  // Reception off and on again, as the desk's engine reports it: the desk
  // stops and starts its graph after the call returned, so the panel shows
  // it within a few ticks.
  auto statusBecomes = [&](const char* text) {
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      _form->ReceiverTimer.tick();
      if (_form->StatusText(0) == text) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  dm().ReceiveOnOffAction->trigger();
  EXPECT_TRUE(statusBecomes("Stopped: ")) << _form->StatusText(0).toStdString();
  dm().ReceiveOnOffAction->trigger();
  EXPECT_TRUE(statusBecomes("No Data Received: ")) << _form->StatusText(0).toStdString();

  // The menu reads the engine when it opens; on a busy machine a reply can
  // come after the call gave up, so it opens again until the check holds.
  dm().GeneralPointerStarAction->trigger();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        emit dm().GeneralPointerMenuItem->aboutToShow();
        return dm().GeneralPointerStarAction->checked() && !dm().GeneralPointerStandardAction->checked();
      },
      10000));
  EXPECT_TRUE(QTest::qWaitFor([] { return PellamGetGeneralPointer() == 5; }, 10000));

  // The remote exit closes the desk, which ends as a program does.
  dm().ExitRemoteAction->trigger();
  EXPECT_EQ(_desk->waitForExit(20s), 0);
}

}  // namespace
