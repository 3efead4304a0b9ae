// The panel through Orrinproxy against a real sender: the sender's host
// program runs on the first host of the namespace, the panel on the last.
// A focus display and a source chosen in the panel reach the sender (its
// status records, its own settings file); the multicast dialog tells a
// sender announcing on the group being typed; the transmission monitor
// follows the sender's streams; a remote exit leaves the panel saying that
// nobody answers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "HeraldaReceiver.h"
#include "HeraldaSender.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TSenderMainForm.h"
#include "TTransmissionMonitorForm.h"
#include "gui_app.h"
#include "host_process.h"
#include "koObjectPtr.h"
#include "menu_span.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "orrinproxy_library.h"
#include "proxy_testing.h"
#include "screenshot.h"

using namespace proxytest;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSenderGroup = "234.5.6.7";  // the sender's default group
constexpr unsigned short kStatusPort = 8000;

// The status records a sender announces on a group: how many came, and the
// focus display of the last one.
class StatusWatch {
 public:
  explicit StatusWatch(const char* group) : _receiver(new HeraldaReceiver(&heard, this)) {
    _receiver->setAddress(group);
    _receiver->setPort(kStatusPort);
    _receiver->open();
  }
  ~StatusWatch() { _receiver->close(); }
  StatusWatch(const StatusWatch&) = delete;
  StatusWatch& operator=(const StatusWatch&) = delete;

  int records() const { return _records; }
  int focusDisplay() const { return _focusDisplay; }

 private:
  static void heard(int, const Heralda& status, void* user) {
    auto* self = static_cast<StatusWatch*>(user);
    self->_focusDisplay = status.focusDisplay;
    ++self->_records;
  }

  std::atomic<int> _records{0};
  std::atomic<int> _focusDisplay{-1};
  koObjectPtr<HeraldaReceiver> _receiver;
};

class PanelOnSender : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (hostNames().size() < 2) GTEST_SKIP() << "needs tools/netns-hosts 2";
    ASSERT_TRUE(_folder.isValid());
    // The sender's settings file is the test's own: a sender writes it when it ends.
    hostFile = _folder.filePath("host.ini").toStdString();
    ASSERT_TRUE(registerModules());
    storeSenderSettings();
    std::filesystem::remove(hostFile);  // an earlier test's host wrote it
    // The panel's texts in English (its registry is this machine's).
    OrrinWriteRegistry("SenderRemote", "Language", "en");
    host = std::make_unique<HostProcess>(
        1, std::vector<std::string>{VZ_PEER, "--settings", hostFile, "--source", "still"});
    ASSERT_TRUE(host->started());
    // The engine announces its status once it runs; the panel then reads
    // its lists at start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.records() > 0; }, 30000));
    form = TSenderMainForm::create(_folder.filePath("orrinpanel"));
    ASSERT_NE(form, nullptr);
    waitForRepliesUpTo(*orrinproxy::proxy(), 3000);
    form->show();
  }
  void TearDown() override {
    form.reset();
    host.reset();
    AppTest::TearDown();
  }

  // What the sender finds in the store when it starts.
  virtual void storeSenderSettings() { useSenderTestRates(); }

  TMainDataModule& dm() const { return *MainDataModule; }

  // The item of `span` with that caption, or null.
  static QAction* item(const platform::gui::MenuSpan& span, const QString& caption) {
    for (QAction* action : span.items())
      if (action->text() == caption) return action;
    return nullptr;
  }
  static QString checkedCaption(const platform::gui::MenuSpan& span) {
    for (QAction* action : span.items())
      if (action->isChecked()) return action->text();
    return {};
  }
  static bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms);
  }

  StatusWatch status{kSenderGroup};
  std::string hostFile;
  std::unique_ptr<HostProcess> host;
  std::unique_ptr<TSenderMainForm> form;

 private:
  QTemporaryDir _folder;
};

// The focus display and the video source chosen in the panel's menus reach
// the sender: its status records carry the focus display to every receiver,
// and the settings file it writes when the panel's remote exit ends it holds
// both. The panel then says that the sender does not answer.
TEST_F(PanelOnSender, FocusDisplayAndSourceReachTheSender) {
  // A menu reads the engine when it opens; on a busy machine a reply can come
  // after the call gave up, so each check opens the menu again until it holds.
  auto shows = [&](QMenu* menu, const std::function<bool()>& holds) {
    return waitFor([&] {
      emit menu->aboutToShow();
      return holds();
    });
  };
  ASSERT_TRUE(shows(dm().ShowMenuItem, [&] { return dm().FocusDisplayActions[0]->isChecked(); }))
      << "the sender starts without one";
  dm().FocusDisplayActions[2]->trigger();  // Bulgelens
  EXPECT_TRUE(waitFor([&] { return status.focusDisplay() == 2; }));
  EXPECT_TRUE(shows(dm().ShowMenuItem, [&] { return dm().FocusDisplayActions[2]->isChecked(); }));

  EXPECT_TRUE(shows(dm().VideoSourceMenuItem, [&] { return checkedCaption(*dm().VideoSourceItems) == "Still Picture"; }))
      << checkedCaption(*dm().VideoSourceItems).toStdString();
  QAction* clock = item(*dm().VideoSourceItems, "Digital Clock");
  ASSERT_NE(clock, nullptr);
  clock->trigger();
  EXPECT_TRUE(waitFor(
      [] { return std::strcmp(OrrinGetVideoSourceFriendlyName(OrrinGetVideoSource()), "Digital Clock") == 0; }));
  EXPECT_TRUE(shows(dm().VideoSourceMenuItem, [&] { return checkedCaption(*dm().VideoSourceItems) == "Digital Clock"; }))
      << checkedCaption(*dm().VideoSourceItems).toStdString();
  // The status display, once a second, says what the sender sends.
  EXPECT_TRUE(waitFor([&] { return form->statusText(0).startsWith("Sending: (Video)"); }))
      << form->statusText(0).toStdString();
  saveScreenshot(form.get(), "orrinpanel_host_main");

  dm().ExitRemoteAction->trigger();
  ASSERT_EQ(host->waitForExit(15s), 0);
  const Settings saved = readSection(hostFile, "Sender");
  EXPECT_EQ(saved.at("FocusDisplay"), "Bulgelens");
  EXPECT_EQ(saved.at("VideoSource"), "Digital Clock");
  // Nothing answers any more: the usual reply wait, so that the panel's
  // queries asked again come round within the wait.
  waitForRepliesUpTo(*orrinproxy::proxy(), 100);
  EXPECT_TRUE(waitFor([&] { return form->statusText(0) == "There is no response."; }));
  EXPECT_TRUE(form->NoResponse);
}

// While the multicast dialog shows, a sender announcing its status on the
// group being typed is told, and no longer once it stops.
TEST_F(PanelOnSender, MulticastDialogTellsASenderOnTheTypedGroup) {
  const char* other = "239.77.0.21";
  koObjectPtr<HeraldaSender> announcer(new HeraldaSender());
  announcer->setAddress(other);
  ASSERT_TRUE(announcer->open());
  QTimer announce;
  QObject::connect(&announce, &QTimer::timeout, [&] { announcer->send(Heralda()); });

  TMulticastSettingForm* dialog = MulticastSettingForm;
  dialog->show();  // what the dialog does while it shows, without a modal loop
  dialog->AddressEdit->setText(other);
  announce.start(200);
  EXPECT_TRUE(waitFor([&] { return !dialog->MulticastDetectLabel->isHidden(); }));
  saveScreenshot(dialog, "orrinpanel_host_detection");
  announce.stop();
  EXPECT_TRUE(waitFor([&] { return dialog->MulticastDetectLabel->isHidden(); }));

  // The sender's own group is never another sender.
  dialog->AddressEdit->setText(kSenderGroup);
  QTest::qWait(1500);
  EXPECT_TRUE(dialog->MulticastDetectLabel->isHidden());
  dialog->close();
  announcer->close();
}

// The transmission monitor shows the running sender's main video leaving at
// some rate and frame rate, and follows it down to the lower rate the
// panel's preset then sets.
TEST_F(PanelOnSender, MonitorFollowsTheRunningSender) {
  TTransmissionMonitorForm* monitor = TransmissionMonitorForm;
  dm().TransmissionMonitorShowAction->trigger();
  ASSERT_TRUE(monitor->isVisible());
  const auto kilobits = [&] { return monitor->SendRateVideoMainValue->text().toDouble(); };
  const auto frames = [&] { return monitor->FrameRateVideoMainValue->text().toInt(); };
  // Uncompressed pictures at the test rates leave faster than the preset.
  constexpr double kPresetKilobits = 10240;
  ASSERT_EQ(TMainDataModule::kTransmissionRates[3], kPresetKilobits * 1024);
  EXPECT_TRUE(waitFor([&] { return kilobits() > kPresetKilobits * 1.2 && frames() > 0; }, 15000))
      << monitor->SendRateVideoMainValue->text().toStdString();
  saveScreenshot(monitor, "orrinpanel_host_monitor");

  dm().TransmissionRateActions[3]->trigger();
  EXPECT_TRUE(waitFor([&] { return kilobits() > 0 && kilobits() < kPresetKilobits * 1.1 && frames() > 0; }, 15000))
      << monitor->SendRateVideoMainValue->text().toStdString();
  EXPECT_EQ(OrrinGetVideoSenderMainMaxTransmissionRate(), TMainDataModule::kTransmissionRates[3]);
  monitor->close();
}

// A sender on a machine it never ran on, without a settings file: the
// panel's rate menu checks the rate the host starts it at.
class PanelOnNewSender : public PanelOnSender {
 protected:
  void storeSenderSettings() override { forgetSenderSettings(); }
};

TEST_F(PanelOnNewSender, RateMenuChecksTheHostsFirstStartRate) {
  const auto checkedRate = [&] {
    emit dm().TransmissionRateMenuItem->aboutToShow();
    for (QAction* action : dm().TransmissionRateMenuItem->actions())
      if (action->isChecked()) return action->text();
    return QString();
  };
  EXPECT_TRUE(waitFor([&] { return checkedRate() == "100 Mbps"; })) << checkedRate().toStdString();
}

}  // namespace
