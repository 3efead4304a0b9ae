// Tesseldesk on an X display with the engine library and scripted senders
// in the namespace: each panel shows its own sender's picture, rows reflow
// when the window narrows, panels scrolled out of view draw over nothing
// else, a remote control's adds and removes reach the desk through the
// engine's queues, a flood of them included, and the video sizes it asks
// cost no more memory than the panels show. Screenshots go to the test's
// build folder.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "TErrorMessageForm.h"
#include "TMainDataModule.h"
#include "TMultiReceiverMainForm.h"
#include "TesselLanguage.h"
#include "TesselStub.h"
#include "gui_app.h"
#include "media_types.h"
#include "netns_test.h"
#include "shared_memory.h"
#include "stream_sender.h"
#include "tessel_flat.h"
#include "tessel_testing.h"
#include "test_group.h"
#include "video_panels.h"

namespace {

using tesseltest::StreamSender;

// The remote control's end of the engine's channel.
class Remote : public TesselStub {
 public:
  void invokeNotify(const koString&, bool) override {}
};

struct Colour {
  int r, g, b;
  bool near(QRgb pixel) const {
    return std::abs(qRed(pixel) - r) < 40 && std::abs(qGreen(pixel) - g) < 40 && std::abs(qBlue(pixel) - b) < 40;
  }
};

constexpr Colour kColours[] = {{220, 30, 30}, {30, 180, 30}, {30, 30, 220}, {220, 200, 30}};

class DeskOnDisplay : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
    AppTest::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_TRUE(tesseltest::registerModules());
    ASSERT_TRUE(_dir.isValid());
    form = TMultiReceiverMainForm::create(_dir.filePath("tesseldesk"));
    ASSERT_NE(form, nullptr);
    TesselSetAddress(control().c_str());  // a channel of this test's own
    form->setGeometry(0, 0, 1100, 420);  // all of it on the screen
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    if (remote) remote->close();
    remote = nullptr;
    form.reset();
    senders.clear();
    AppTest::TearDown();
  }

  static koString control() { return testGroup(40); }
  void send(int n) {
    StreamSender::Options options;
    options.group = testGroup(n);
    options.background[0] = static_cast<unsigned char>(kColours[n].r);
    options.background[1] = static_cast<unsigned char>(kColours[n].g);
    options.background[2] = static_cast<unsigned char>(kColours[n].b);
    senders.push_back(std::make_unique<StreamSender>(options));
    ASSERT_TRUE(senders.back()->start()) << senders.back()->error();
  }
  Remote& remoteControl() {
    if (!remote) {
      remote = new Remote;
      koObjectPtr<vzRMIProperty> settings = remote->getRMIProperty();
      settings->setAddress(control());
      settings->setInvokeTimeout(3000);  // a loaded machine answers late
      remote->setRMIProperty(settings);
      EXPECT_TRUE(remote->open());
    }
    return *remote;
  }
  VideoScrollBox& box() { return *form->VideoRenderBaseScrollBox; }
  std::size_t panels() { return box().panels().size(); }
  bool panelsSized(int count) {
    if (panels() != static_cast<std::size_t>(count)) return false;
    for (VideoPanel* panel : box().panels())
      if (panel->size() != QSize(340, 290)) return false;
    return true;
  }
  // The window as the screen shows it, the engine's video windows included.
  QImage picture(const char* name) {
    QApplication::processEvents();
    const QImage shot = form->screen()->grabWindow(form->winId()).toImage();
    shot.save(QString(VZ_TEST_OUTPUT_DIR) + "/" + name + ".png");
    return shot;
  }
  // The share of panel i's video area that is near the colour.
  double share(const QImage& shot, int i, Colour colour) {
    const QRect video(box().panel(i)->mapTo(form.get(), QPoint(10, 10)), QSize(320, 240));
    int near = 0, all = 0;
    for (int y = video.top(); y <= video.bottom(); y += 4)
      for (int x = video.left(); x <= video.right(); x += 4, ++all)
        near += shot.rect().contains(x, y) && colour.near(shot.pixel(x, y));
    return static_cast<double>(near) / all;
  }
  bool showsItsOwn(const char* name, std::vector<int> senderOf) {
    return QTest::qWaitFor(
        [&] {
          const QImage shot = picture(name);
          for (std::size_t i = 0; i < senderOf.size(); ++i)
            if (share(shot, static_cast<int>(i), kColours[senderOf[i]]) < 0.5) return false;
          return true;
        },
        10000);
  }

  QTemporaryDir _dir;
  std::unique_ptr<TMultiReceiverMainForm> form;
  std::vector<std::unique_ptr<StreamSender>> senders;
  koObjectPtr<Remote> remote;
};

TEST_F(DeskOnDisplay, ThreePanelsEachShowTheirOwnPictureAndReflow) {
  for (int n = 0; n < 3; ++n) send(n);
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(form->AddReceiver(testGroup(n).c_str()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return panelsSized(3); }, 10000)) << panels();
  EXPECT_EQ(box().panel(2)->pos(), QPoint(15 + 2 * 350, 15));
  EXPECT_TRUE(showsItsOwn("tesseldesk_display_row", {0, 1, 2})) << "see tesseldesk_display_row.png";
  const QImage row = picture("tesseldesk_display_row");
  EXPECT_LT(share(row, 0, kColours[1]), 0.05);

  // Narrower: two a row, the third wraps and lies partly below the view.
  form->resize(760, 420);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box().panel(2)->pos() == QPoint(15, 315); }, 5000));
  EXPECT_EQ(box().panel(1)->pos(), QPoint(365, 15));
  EXPECT_TRUE(showsItsOwn("tesseldesk_display_wrapped", {0, 1})) << "see tesseldesk_display_wrapped.png";
  // Whatever of the third lies below the view draws nothing over the status bar.
  const QImage wrapped = picture("tesseldesk_display_wrapped");
  const QRect bar(form->statusBar()->mapTo(form.get(), QPoint(0, 0)), form->statusBar()->size());
  ASSERT_GT(box().panel(2)->mapTo(form.get(), QPoint(0, 290)).y(), bar.bottom());  // it reaches below the bar
  int covered = 0;
  for (int y = bar.top(); y <= bar.bottom(); ++y)
    for (int x = bar.left(); x < bar.left() + 340; ++x) covered += kColours[2].near(wrapped.pixel(x, y));
  EXPECT_EQ(covered, 0);

  // Scrolled down, the third panel's picture comes into view in its place.
  box().verticalScrollBar()->setValue(box().verticalScrollBar()->maximum());
  EXPECT_TRUE(QTest::qWaitFor([&] { return share(picture("tesseldesk_display_scrolled"), 2, kColours[2]) > 0.5; }, 5000))
      << "see tesseldesk_display_scrolled.png";
  EXPECT_EQ(box().panel(2)->mapTo(box().viewport(), QPoint(0, 0)).y(), 315 - box().verticalScrollBar()->value());
}

// A remote control sizes every stream's video window beyond any screen.
// The windows keep the size asked, but what is taken for drawing is what
// the panels show: the desk's shared picture memory stays within the
// screen's, whatever the number of streams, and the panels go on showing
// their pictures (the top left of each, scaled up).
TEST_F(DeskOnDisplay, RemoteVideoSizesBeyondTheScreenTakeNoMoreMemoryThanThePanelsShow) {
  constexpr int kStreams = 4, kSide = platform::media::kMaxPictureSide;
  for (int n = 0; n < kStreams; ++n) send(n);
  for (int n = 0; n < kStreams; ++n) ASSERT_TRUE(form->AddReceiver(testGroup(n).c_str()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return panelsSized(kStreams); }, 10000)) << panels();
  ASSERT_TRUE(showsItsOwn("tesseldesk_display_before_sizes", {0, 1, 2}));

  Remote& control = remoteControl();
  for (int i = 0; i < kStreams; ++i) control.setMediaReceiverVideoSize(i, kSide, kSide);
  // The engine carries the calls out in order: once the last size reads
  // back, every window has been drawn at its new size.
  int width = 0, height = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        control.getMediaReceiverVideoSize(kStreams - 1, width, height);
        return width == kSide && height == kSide;
      },
      10000))
      << "the sizes asked were not carried out";
  for (int i = 0; i < kStreams; ++i) {
    TesselGetMediaReceiverVideoSize(i, &width, &height);
    EXPECT_EQ(QSize(width, height), QSize(kSide, kSide)) << i;
  }
  EXPECT_TRUE(showsItsOwn("tesseldesk_display_sizes", {0, 1, 2})) << "see tesseldesk_display_sizes.png";
  const QSize screen = form->screen()->geometry().size() * form->screen()->devicePixelRatio();
  const auto screenBytes = static_cast<std::size_t>(screen.width()) * static_cast<std::size_t>(screen.height()) * 4;
  EXPECT_LE(shared_memory::bytesMadeBy(getpid()), 2 * screenBytes);
}

// A remote control only queues; the desk carries the requests out at its
// tick, the removal before the addition.
TEST_F(DeskOnDisplay, RemoteAddAndRemoveGoThroughTheQueues) {
  for (int n = 0; n < 3; ++n) send(n);
  for (int n = 0; n < 2; ++n) ASSERT_TRUE(form->AddReceiver(testGroup(n).c_str()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return panelsSized(2); }, 10000));
  Remote& control = remoteControl();
  ASSERT_TRUE(control._requestAddMediaReceiver(testGroup(2)));
  ASSERT_TRUE(control._requestRemoveMediaReceiver(0));
  EXPECT_EQ(TesselGetNumMediaReceiver(), 2);
  EXPECT_EQ(panels(), 2u);

  form->MultiReceiverTick.settle();  // the running timer's own tick first
  form->MultiReceiverTimer.tick();
  form->MultiReceiverTick.settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->CarryingOutRequests(); }, 10000));
  ASSERT_EQ(TesselGetNumMediaReceiver(), 2);
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), testGroup(1).c_str());
  EXPECT_STREQ(TesselGetMediaReceiverAddress(1), testGroup(2).c_str());
  ASSERT_TRUE(QTest::qWaitFor([&] { return panelsSized(2); }, 10000));
  EXPECT_EQ(box().panel(1)->AddressLabel->text(), QString("Address: ") + testGroup(2).c_str());
  EXPECT_TRUE(showsItsOwn("tesseldesk_display_remote", {1, 2})) << "see tesseldesk_display_remote.png";
  EXPECT_EQ(form->StatusText(), "");
}

// Load Settings with a file whose count has no value: no stream. Addresses
// that are no multicast group make none: the load makes the file's other
// streams and then says it failed, naming the first such entry. Neither does
// a remote control's add of one make a stream, which the desk reports.
TEST_F(DeskOnDisplay, OnlyMulticastGroupsBecomeStreams) {
  send(0);
  ASSERT_TRUE(form->AddReceiver(testGroup(0).c_str()));
  const QString path = _dir.filePath("streams.ini");
  QString box;
  const auto load = [&](const QByteArray& content, bool refused) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    box.clear();
    vz_gui_test::whenShown<QFileDialog>([path, refused, &box](QFileDialog* dialog) {
      dialog->selectFile(path);
      if (refused)
        vz_gui_test::whenShown<QMessageBox>([&box](QMessageBox* shown) {
          box = shown->text();
          shown->accept();
        });
      static_cast<QDialog*>(dialog)->accept();
    });
    form->MainDataModule->ReadIniFileAction->trigger();
  };
  load("[MultiReceiver]\nNumberOfMediaReceiver=\nMediaReceiver0Address=239.1.2.3\n", false);
  EXPECT_EQ(TesselGetNumMediaReceiver(), 0);
  EXPECT_EQ(panels(), 0u);

  load(QByteArray("[MultiReceiver]\nNumberOfMediaReceiver=3\nMediaReceiver0Address=2147483647\n"
                  "MediaReceiver1Address=5abc\nMediaReceiver2Address=") +
           testGroup(0).c_str() + "\n",
       true);
  const TesselLanguage& l = *form->Language;
  EXPECT_EQ(box, l.getMessage(l.DW_READINIFILEERROR) + "\n" + l.getMessage(l.DW_SETTINGNOTAPPLIED) +
                     " (MediaReceiver0Address)");
  ASSERT_EQ(TesselGetNumMediaReceiver(), 1);
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), testGroup(0).c_str());
  ASSERT_TRUE(QTest::qWaitFor([&] { return panelsSized(1); }, 10000));
  EXPECT_TRUE(showsItsOwn("tesseldesk_display_groups", {0})) << "see tesseldesk_display_groups.png";

  ASSERT_TRUE(remoteControl()._requestAddMediaReceiver("5abc"));
  form->MultiReceiverTick.settle();
  form->MultiReceiverTimer.tick();
  form->MultiReceiverTick.settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->CarryingOutRequests(); }, 10000));
  EXPECT_EQ(TesselGetNumMediaReceiver(), 1);
  EXPECT_EQ(panels(), 1u);
  EXPECT_TRUE(form->StatusText().endsWith(" (5abc)")) << form->StatusText().toStdString();
  EXPECT_EQ(form->ErrorMessageForm->GetLines().size(), 1);
}

// Load Settings of a file that is no settings file (binary, or another
// program's section) says so and keeps every stream. A byte-order mark hides
// no section; a count beyond any list makes only the streams listed, and an
// address listed twice one stream, a group in another spelling another one:
// what the Add menu takes.
TEST_F(DeskOnDisplay, LoadSettingsAddsWhatTheAddMenuWould) {
  send(1);
  ASSERT_TRUE(form->AddReceiver(testGroup(0).c_str()));
  const QString path = _dir.filePath("streams.ini");
  QString box;
  const auto load = [&](const QByteArray& content, bool refused) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    box.clear();
    vz_gui_test::whenShown<QFileDialog>([path, refused, &box](QFileDialog* dialog) {
      dialog->selectFile(path);
      if (refused)
        vz_gui_test::whenShown<QMessageBox>([&box](QMessageBox* shown) {
          box = shown->text();
          shown->accept();
        });
      static_cast<QDialog*>(dialog)->accept();
    });
    form->MainDataModule->ReadIniFileAction->trigger();
  };
  static constexpr char kBinary[] = "\x7f" "ELF\x02\x01\x01\0\0\0[\xff\xfe]\n\x89PNG\r\n\x1a\n";
  const QByteArray binary(kBinary, sizeof kBinary - 1);
  for (const QByteArray& refused : {binary, QByteArray("[Receiver]\nMulticastAddress=239.1.2.3\n")}) {
    load(refused, true);
    EXPECT_EQ(box, form->Language->getMessage(form->Language->DW_READINIFILEERROR));
    ASSERT_EQ(TesselGetNumMediaReceiver(), 1);
    EXPECT_STREQ(TesselGetMediaReceiverAddress(0), testGroup(0).c_str());
  }

  load(QByteArray("\xEF\xBB\xBF[MultiReceiver]\nNumberOfMediaReceiver=99999999999999999999\nMediaReceiver0Address=") +
           testGroup(1).c_str() + "\nMediaReceiver1Address=FF15::1234\nMediaReceiver2Address=" + testGroup(1).c_str() +
           "\nMediaReceiver3Address=ff15:0::1234\n",
       false);
  EXPECT_TRUE(box.isEmpty()) << box.toStdString();
  ASSERT_EQ(TesselGetNumMediaReceiver(), 3);
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), testGroup(1).c_str());
  EXPECT_STREQ(TesselGetMediaReceiverAddress(1), "FF15::1234");
  EXPECT_STREQ(TesselGetMediaReceiverAddress(2), "ff15:0::1234");
  ASSERT_TRUE(QTest::qWaitFor([&] { return panels() == 3u; }, 10000));
  EXPECT_TRUE(showsItsOwn("tesseldesk_display_loaded", {1})) << "see tesseldesk_display_loaded.png";

  // The Add menu refuses an address listed as it stands alike.
  EXPECT_FALSE(form->AddReceiver("FF15::1234", TMultiReceiverMainForm::Failure::Report));
  EXPECT_TRUE(form->StatusText().startsWith(form->Language->getMessage(form->Language->DW_RECEIVEREXISTERROR)))
      << form->StatusText().toStdString();
  EXPECT_EQ(TesselGetNumMediaReceiver(), 3);
}

// More requests than the queues hold, nearly all of them failing: they are
// refused or carried out in one tick, the failures in the error window, no box waits,
// and the desk goes on. (A removal of an index that names no stream is
// refused at once.)
TEST_F(DeskOnDisplay, AFloodOfRemoteRequestsLeavesTheDeskResponsive) {
  send(0);
  Remote& control = remoteControl();
  int queuedAdds = 0, queuedRemovals = 0;
  for (int i = 0; i < 100; ++i) {
    const koString address = i == 0 ? testGroup(0) : koString(("flood" + std::to_string(i)).c_str());
    queuedAdds += control._requestAddMediaReceiver(address);
    queuedRemovals += control._requestRemoveMediaReceiver(7);
  }
  EXPECT_EQ(queuedAdds, 64);
  EXPECT_EQ(queuedRemovals, 0);

  int modal = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&modal] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      ++modal;
      box->close();
    }
  });
  watch.start(5);
  form->MultiReceiverTick.settle();  // the running timer's own tick first
  form->MultiReceiverTimer.tick();
  form->MultiReceiverTick.settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->CarryingOutRequests(); }, 10000));
  EXPECT_EQ(modal, 0);
  EXPECT_EQ(TesselGetNumMediaReceiver(), 1);
  // 63 refused adds, a line each.
  EXPECT_EQ(form->ErrorMessageForm->GetLines().size(), 63);
  EXPECT_TRUE(form->ErrorMessageForm->isVisible());
  EXPECT_FALSE(form->StatusText().isEmpty());
  int request = 0;
  EXPECT_FALSE(TesselCheckRequestRemoveMediaReceiver(&request));  // all carried out

  // The desk answers its window system and its remote control at once.
  bool handled = false;
  QTimer::singleShot(0, [&handled] { handled = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return handled; }, 1000));
  EXPECT_EQ(control.getNumMediaReceiver(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return panelsSized(1); }, 10000));
  form->ErrorMessageForm->hide();  // it stays on top, over the panel
  EXPECT_TRUE(showsItsOwn("tesseldesk_display_flood", {0})) << "see tesseldesk_display_flood.png";
}

// Streams asked for by the dozen: each add starts a graph, and the window
// system has its turn between short slices of them.
TEST_F(DeskOnDisplay, ManyRemoteAddsAreCarriedOutBetweenTheWindowSystemsEvents) {
  constexpr int kStreams = 16;
  Remote& control = remoteControl();
  for (int i = 0; i < kStreams; ++i) ASSERT_TRUE(control._requestAddMediaReceiver(testGroup(50 + i)));
  form->MultiReceiverTick.settle();  // the running timer's own tick first
  form->MultiReceiverTimer.tick();
  form->MultiReceiverTick.settle();
  int streamsWhenHandled = -1;
  QTimer::singleShot(0, [&streamsWhenHandled] { streamsWhenHandled = TesselGetNumMediaReceiver(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->CarryingOutRequests(); }, 30000));
  EXPECT_GE(streamsWhenHandled, 1);
  EXPECT_LT(streamsWhenHandled, kStreams);
  EXPECT_EQ(TesselGetNumMediaReceiver(), kStreams);
  EXPECT_EQ(panels(), static_cast<std::size_t>(kStreams));
  EXPECT_EQ(form->StatusText(), "");
}

}  // namespace
