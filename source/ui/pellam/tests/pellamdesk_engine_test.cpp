// Pellamdesk over the receiver engine library on the X display, with a
// scripted sender in the test's network namespace: the received picture in
// the main window's panel, the window and the video following each other,
// the quit a remote panel sends, and the multicast dialog detecting a
// sender's traffic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include "PellamStub.h"
#include "PellamCommandHistory.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TReceiverMainForm.h"
#include "dialog_fields.h"
#include "PellamIfSettings.h"
#include "gui_app.h"
#include "gui_program.h"
#include "native_video_panel.h"
#include "netns_test.h"
#include "pellam_flat.h"
#include "scripted_sender.h"
#include "temporary_registry.h"
#include "test_group.h"
#include "up_down.h"

namespace {

using pellamtest::Picture;
using pellamtest::ScriptedSender;

constexpr QRgb kSent = qRgb(40, 200, 60);  // the sender's picture
constexpr QRgb kPanel = qRgb(0, 0, 128);    // the panel around the video

bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

// A remote panel's end of the receiver's remote-control channel.
class RemotePanel : public PellamStub {
 public:
  void invokeNotify(const koString&, bool) override {}
};

class DeskWithEngine : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    AppTest::SetUp();
    ASSERT_TRUE(_registry.copyStore(VZ_PELLAM_TEST_STORE));
    _group = testGroup();
    // English texts from the start.
    PellamWriteRegistry("Receiver", "Language", "en");
    _form = TReceiverMainForm::create(_dir.filePath("pellamdesk"));
    ASSERT_NE(_form, nullptr);
    PellamSetAddress(_group.c_str());  // the test's own group, the remote-control channel with it
    _form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(_form.get()));
  }
  void TearDown() override {
    if (_sender) _sender->stop();
    _form.reset();
    AppTest::TearDown();
  }

  void startSender(int width, int height) {
    _sender = std::make_unique<ScriptedSender>(_group);
    _sender->setMain(Picture::solid(width, height, qRed(kSent), qGreen(kSent), qBlue(kSent)));
    _sender->announce(pellamtest::status(0, _group));
    _sender->repeatEvery(500);
    _sender->start();
  }

  // The panel as the screen shows it, the engine's video window in it.
  QImage panel() {
    platform::gui::NativeVideoPanel* p = _form->VideoRenderPanel;
    return QGuiApplication::primaryScreen()->grabWindow(p->nativeId()).toImage();
  }
  // The share of a grid of points inside `area` of the panel that show `colour`.
  double share(const QImage& image, QRect area, QRgb colour) {
    int hits = 0, all = 0;
    for (int y = area.top() + 2; y < area.bottom() - 1; y += 7)
      for (int x = area.left() + 2; x < area.right() - 1; x += 7, ++all)
        if (x < image.width() && y < image.height() && near(image.pixel(x, y), colour)) ++hits;
    return all == 0 ? 0.0 : static_cast<double>(hits) / all;
  }
  // Runs the event loop until `condition` holds (at most `ms`).
  static bool waitUntil(const std::function<bool()>& condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms);
  }
  TMainDataModule& dm() { return *_form->MainDataModule; }
  // What the engine says of itself, for a failure's message.
  std::string engineState() {
    int count = 0, category = 0;
    char text[VZ_FLAT_ERROR_TEXT_SIZE] = "";
    PellamGetErrorMessage(&count, &category, text);
    return "status \"" + _form->StatusText(0).toStdString() + "\", valid " + std::to_string(PellamGetValid()) +
           ", video " + std::to_string(PellamReceiveVideo()) + ", failures " + std::to_string(count) + " (" +
           std::to_string(category) + " " + text + "), frames sent " + std::to_string(_sender ? _sender->framesSent() : 0);
  }

  QTemporaryDir _dir;
  TemporaryRegistry _registry;
  koString _group;
  std::unique_ptr<TReceiverMainForm> _form;
  std::unique_ptr<ScriptedSender> _sender;
};

TEST_F(DeskWithEngine, ShowsThePictureFollowsTheWindowAndQuitsOnARemoteQuit) {
  startSender(160, 120);
  // The engine renders the sender's picture in the middle of the panel, at
  // its own size, the panel around it (a rebuild may move it meanwhile).
  ASSERT_TRUE(waitUntil([this] {
    const QImage image = panel();
    return share(image, QRect(image.width() / 2 - 60, image.height() / 2 - 45, 120, 90), kSent) > 0.8 &&
           share(image, QRect(0, 0, 20, image.height()), kPanel) > 0.9;
  })) << "no picture in the panel: " << engineState();
  EXPECT_TRUE(waitUntil([this] { return _form->StatusText(0).startsWith("Receiving: (Video)"); }))
      << _form->StatusText(0).toStdString();
  QTest::qWait(100);  // the status bar painted on the display
  QGuiApplication::primaryScreen()->grabWindow(_form->winId()).save(QString(VZ_TEST_OUTPUT_DIR) +
                                                                     "/pellamdesk_engine_picture.png");

  // The window fits itself to the video ("ResizeForm" from the engine).
  dm().OriginalVideoSizeAction->trigger();
  dm().FitWindowToVideoAction->trigger();
  ASSERT_TRUE(PellamGetFitWindowToVideo());
  // As high as the video; as wide as the menu bar and the status bar need,
  // the video in the middle at its own size.
  const QSize fitted(std::max(160, BarsWidth(_form.get())), 120);
  EXPECT_TRUE(waitUntil([&] { return _form->VideoRenderPanel->size() == fitted; }))
      << _form->VideoRenderPanel->width() << "x" << _form->VideoRenderPanel->height();
  EXPECT_TRUE(waitUntil([this] {
    const QImage image = panel();
    const int left = (image.width() - 160) / 2;
    return share(image, QRect(left + 20, 15, 120, 90), kSent) > 0.8 &&
           (left < 8 || share(image, QRect(0, 0, left - 2, image.height()), kPanel) > 0.9);
  })) << "the video is not in the middle of the fitted panel";
  panel().save(QString(VZ_TEST_OUTPUT_DIR) + "/pellamdesk_engine_fitted.png");

  // The video fills the panel and follows it when the window grows.
  dm().FitWindowToVideoAction->trigger();
  dm().FitVideoToWindowAction->trigger();
  dm().KeepVideoAspectAction->trigger();
  ASSERT_EQ(PellamGetVideoWindowPolicy(), 0);
  ASSERT_FALSE(PellamGetKeepVideoAspect());
  _form->resize(500, 420);
  EXPECT_TRUE(waitUntil([this] {
    const QImage grown = panel();
    return grown.width() >= 480 && share(grown, grown.rect(), kSent) > 0.9;
  })) << "the video did not follow the panel";
  panel().save(QString(VZ_TEST_OUTPUT_DIR) + "/pellamdesk_engine_filled.png");

  // A remote panel's quit: the desk closes at its next status tick.
  koObjectPtr<RemotePanel> remote(new RemotePanel);
  koObjectPtr<vzRMIProperty> settings = remote->getRMIProperty();
  settings->setAddress(_group);
  remote->setRMIProperty(settings);
  ASSERT_TRUE(remote->open());
  remote->quit();
  EXPECT_TRUE(waitUntil([this] { return !_form->isVisible(); }, 5000)) << "still open after a remote quit";
  remote->close();
}

TEST_F(DeskWithEngine, MulticastDialogDetectsASendersTraffic) {
  const koString busy = testGroup(1);
  const koString quiet = testGroup(2);
  ScriptedSender other(busy);
  other.announce(pellamtest::status(0, busy));
  other.repeatEvery(200);
  other.start();

  TMulticastSettingForm& dialog = *_form->MulticastSettingForm;
  dialog.show();
  EXPECT_EQ(dialog.AddressEdit->text(), QString::fromUtf8(_group.c_str()));
  dialog.AddressEdit->setText(QString::fromUtf8(busy.c_str()));
  EXPECT_TRUE(waitUntil([&] { return dialog.MulticastDetectLabel->isVisible(); })) << "no traffic seen on " << busy.c_str();
  EXPECT_EQ(dialog.DetectAddress, QString::fromUtf8(busy.c_str()));

  dialog.AddressEdit->setText(QString::fromUtf8(quiet.c_str()));
  EXPECT_TRUE(waitUntil([&] { return dialog.DetectAddress == QString::fromUtf8(quiet.c_str()); }))
      << "the detector never moved to " << quiet.c_str();
  EXPECT_FALSE(dialog.MulticastDetectLabel->isVisible());
  QTest::qWait(1200);  // some ticks on a group nobody sends to
  EXPECT_FALSE(dialog.MulticastDetectLabel->isVisible());
  dialog.hide();
  other.stop();
}

// What the menus and the multicast dialog offer, the engine takes: the
// general pointer without a shape, and each end of the time to live's
// up-down.
TEST_F(DeskWithEngine, WhatTheMenusAndDialogsOfferTheEngineTakes) {
  dm().GeneralPointerNoneAction->execute();
  EXPECT_EQ(PellamGetGeneralPointer(), engine_settings::pellam::kGeneralPointerNone);
  dm().GeneralPointerNoneAction->update();  // the group's checks
  EXPECT_TRUE(dm().GeneralPointerNoneAction->isChecked());
  dm().GeneralPointerStarAction->execute();
  EXPECT_EQ(PellamGetGeneralPointer(), 5);

  TMulticastSettingForm& dialog = *_form->MulticastSettingForm;
  dialog.show();
  for (const int ttl : {dialog.TTLUpDown->minimum(), dialog.TTLUpDown->maximum()}) {
    dialog.TTLEdit->setText(QString::number(ttl));
    dm().TTLUpdateAction->execute();
    EXPECT_FALSE(isRefused(dialog.TTLEdit)) << ttl;
    EXPECT_EQ(PellamGetTimeToLive(), static_cast<unsigned long>(ttl));
  }
  dialog.hide();
}

// Load Setting File with a file whose count of rejected senders has no
// value: the engine reads it (no rejected sender is left, a component
// without a value is 0) and the desk records the read.
TEST_F(DeskWithEngine, LoadSettingFileTakesKeysWithoutAValue) {
  PellamAddRejectionAddress("198.18.0.7");
  const QString path = _dir.filePath("empty.ini");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Receiver]\nNumberOfRejectionAddress=\nPointerDetailGeneralPointerColorR=\n");
  }
  vz_gui_test::whenShown<QFileDialog>([path](QFileDialog* dialog) {
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
  });
  dm().ReadIniFileAction->trigger();
  EXPECT_EQ(PellamGetNumRejectionAddress(), 0u);
  unsigned char rgb[3] = {1, 1, 1};
  PellamGetPointerColor(0, rgb);
  EXPECT_EQ(rgb[0], 0);
  ASSERT_EQ(dm().CommandHistory->count(), 1) << "the read succeeded";
  EXPECT_EQ(dm().CommandHistory->actionAt(0)->caption(), path);
}

}  // namespace
