// Program start: centring, the about box, and RunGuiProgram's ending in
// every case (no main form, a closed main form, a refused close,
// exceptions), with the message-box handler in place while it runs.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <stdexcept>

#include "TVersionInfoForm.h"
#include "gui_app.h"
#include "gui_program.h"
#include "message_box.h"
#include "screenshot.h"

namespace {

// Each expected point is the desktop's origin plus half the free room, truncated toward zero. For
// example, (1024-345)/2 = 339 and (768-166)/2 = 301. The 1101-wide window gives -77/2 = -38, not
// -39. The last case checks that the origin is added: 1920 + (1280-100)/2 = 2510.
TEST(CenteredPosition, HalfTheRoomRoundedTowardZero) {
  struct Case {
    QSize window;
    QRect desktop;
    QPoint at;
  } cases[] = {
      {{345, 166}, {0, 0, 1024, 768}, {339, 301}},
      {{1101, 166}, {0, 0, 1024, 768}, {-38, 301}},  // wider: half the overhang, toward zero
      {{1024, 768}, {0, 0, 1024, 768}, {0, 0}},
      {{100, 100}, {1920, 0, 1280, 1024}, {2510, 462}},
  };
  for (const Case& c : cases) EXPECT_EQ(CenteredPosition(c.window, c.desktop), c.at);
}

class Program : public ::testing::Test {
 protected:
  // The arguments are static so they stay valid while RunGuiProgram's application may still hold
  // them. The program is passed an empty icon and no icon-drawing function, and notStarted
  // defaults to 0.
  static int run(std::function<std::unique_ptr<QWidget>()> create, int notStarted = 0) {
    static char name[] = "orrinpanel";
    static char* argv[] = {name, nullptr};
    return RunGuiProgram(1, argv, {"orrinpanel", QIcon(), std::move(create), {}, notStarted});
  }
};

// A main form that records its life and closes itself once the loop runs.
class SelfClosingForm : public QWidget {
 public:
  // The zero-delay close runs only once the event loop processes events, so the form is shown
  // first.
  SelfClosingForm(int* destroyed, int* closes, int refusals)
      : _destroyed(destroyed), _closes(closes), _refusals(refusals) {
    QTimer::singleShot(0, this, [this] { close(); });
  }
  ~SelfClosingForm() override { ++*_destroyed; }

 protected:
  // Every close request is counted. While refusals remain, the event is ignored, so the form stays
  // open, and another close is posted.
  void closeEvent(QCloseEvent* e) override {
    ++*_closes;
    // The post-decrement tests the old value, so with 2 refusals the first two closes are refused
    // and the third is accepted.
    if (_refusals-- > 0) {
      e->ignore();
      QTimer::singleShot(0, this, [this] { close(); });
    }
  }

 private:
  int* _destroyed;
  int* _closes;
  int _refusals;
};

// The icon-drawing function runs after the application exists and before the main form is created.
// It is called inside create, where the window icon has to be set already.
TEST_F(Program, DrawnIconIsMadeOnceTheApplicationExists) {
  static char name[] = "orrinpanel";
  static char* argv[] = {name, nullptr};
  bool iconSet = false;
  const auto create = [&iconSet]() -> std::unique_ptr<QWidget> {
    iconSet = !QApplication::windowIcon().isNull();
    return nullptr;
  };
  EXPECT_EQ(RunGuiProgram(1, argv, {"orrinpanel", {}, create, [] { return drawProgramIcon(Qt::blue, 'T'); }}), 0);
  EXPECT_TRUE(iconSet);
}

TEST_F(Program, EndsWithZeroWhenTheMainFormIsNotMade) {
  bool asked = false;
  EXPECT_EQ(run([&]() -> std::unique_ptr<QWidget> {
              asked = true;
              // No window may exist before the main form is made.
              EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
              return nullptr;
            }),
            0);
  EXPECT_TRUE(asked);
}

// A desk gives the code of an engine that did not start: the result when
// no main form was made, said on standard error; an exception or a form
// that ran ends with 0 all the same.
TEST_F(Program, EndsWithTheNotStartedCodeOnlyWhenNoMainFormWasMade) {
  // The result is the notStarted code only when create returns null. The message on standard error
  // appears exactly when that result is nonzero.
  const struct {
    const char* what;
    int notStarted;
    std::function<std::unique_ptr<QWidget>()> create;
    int result;
  } cases[] = {
      {"no form, a desk", 1, [] { return nullptr; }, 1},
      {"no form, a remote control", 0, [] { return nullptr; }, 0},
      {"an exception",
       1,
       []() -> std::unique_ptr<QWidget> {
         // Accepts the error box when it appears, so the exception case does not wait for a user.
         vz_gui_test::whenShown<QMessageBox>([](QMessageBox* box) { box->accept(); });
         throw std::runtime_error("no memory for the forms");
       },
       0},
      {"a form that ran", 1,
       [] {
         auto form = std::make_unique<QWidget>();
         // The posted close lets the loop start and then end, so this case counts as a form that
         // ran.
         QTimer::singleShot(0, form.get(), [f = form.get()] { f->close(); });
         return form;
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.create, c.notStarted), c.result);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("orrinpanel: the engine did not start\n") != std::string::npos, c.result != 0) << said;
  }
}

TEST_F(Program, RunsUntilTheMainFormHasClosedThenFreesIt) {
  int destroyed = 0;
  int closes = 0;
  // Two refusals give three closes. A single destruction shows that RunGuiProgram frees the form
  // after the loop.
  EXPECT_EQ(run([&] { return std::make_unique<SelfClosingForm>(&destroyed, &closes, 2); }), 0);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(closes, 3);  // two refused closes kept it running
}

TEST_F(Program, BoxesOfTheWholeProcessShowInQtWhileItRuns) {
  platform::MessageBoxAnswer answer{};
  EXPECT_EQ(run([&] {
              auto form = std::make_unique<QWidget>();
              // Runs inside the event loop, so the platform message box is shown while the program
              // is running.
              QTimer::singleShot(0, form.get(), [&, f = form.get()] {
                vz_gui_test::whenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Retry)->click(); });
                answer = platform::messageBox("Initialization of Multicast went wrong.", "orrinpanel",
                                              platform::MessageBoxButtons::AbortRetryIgnore);
                // Closing the form once the answer is back ends the loop, so run returns.
                f->close();
              });
              return form;
            }),
            0);
  EXPECT_EQ(answer, platform::MessageBoxAnswer::Retry);
}

// The box shows the exception's text, and the program still ends with 0.
TEST_F(Program, ExceptionInTheMainFormsCreationIsShownAndEndsTheProgram) {
  QString shown;
  EXPECT_EQ(run([&]() -> std::unique_ptr<QWidget> {
              vz_gui_test::whenShown<QMessageBox>([&](QMessageBox* box) {
                shown = box->text();
                box->accept();
              });
              throw std::runtime_error("no memory for the forms");
            }),
            0);
  EXPECT_EQ(shown, "no memory for the forms");
}

// The exception comes from a timer slot inside the loop, yet it is shown, the loop ends, and the
// form is still destroyed once.
TEST_F(Program, ExceptionInAnEventHandlerIsShownAndEndsTheProgram) {
  int destroyed = 0;
  QString shown;
  EXPECT_EQ(run([&] {
              auto form = std::make_unique<QWidget>();
              QObject::connect(form.get(), &QObject::destroyed, [&] { ++destroyed; });
              QTimer::singleShot(0, form.get(), [] { throw std::runtime_error("handler failed"); });
              vz_gui_test::whenShown<QMessageBox>([&](QMessageBox* box) {
                shown = box->text();
                box->accept();
              });
              return form;
            }),
            0);
  EXPECT_EQ(shown, "handler failed");
  EXPECT_EQ(destroyed, 1);
}

using AboutBox = vz_gui_test::AppTest;

TEST_F(AboutBox, LaysOutBothDesigns) {
  const QPixmap icon = drawProgramIcon(QColor(0, 96, 160), 'R');
  TVersionInfoForm remote({"ReceiverRemoteIconImage", "ReceiverRemoteIconBorderPanel", icon});
  // This is the size the first CenteredPosition case centres.
  EXPECT_EQ(remote.size(), QSize(345, 166));
  EXPECT_EQ(remote.IconImage->objectName(), "ReceiverRemoteIconImage");
  EXPECT_EQ(remote.IconBorderPanel->geometry(), QRect(0, 64, 65, 113));
  EXPECT_EQ(remote.VersionInfoSoftwareNameLabel->pos(), QPoint(80, 56));
  EXPECT_EQ(remote.VersionInfoOKButton->geometry(), QRect(256, 136, 75, 22));
  TVersionInfoForm multi({"MultiReceiverIconImage", "MultiReceiverIconBorderPanel", icon, true});
  EXPECT_EQ(multi.size(), QSize(345, 159));
  EXPECT_EQ(multi.VersionInfoSoftwareNameLabel->pos(), QPoint(80, 8));
  EXPECT_EQ(multi.VersionInfoOKButton->pos(), QPoint(256, 128));
  EXPECT_EQ(multi.IconBorderPanel->palette().color(QPalette::Window), QColor(0, 128, 128));

  // CenterOnDesktop is expected to place the window at CenteredPosition of the primary screen's
  // geometry.
  CenterOnDesktop(&remote);
  const QRect desktop = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(remote.pos(), CenteredPosition(remote.size(), desktop));

  // Japanese text is set before the screenshot so the saved image shows how it is laid out.
  remote.VersionInfoSoftwareNameLabel->setText("Varzel ソフトウェア v1.0 (受信の遠隔制御)");
  remote.setWindowTitle("バージョン情報");
  remote.show();
  saveScreenshot(&remote, "about_box");
  multi.VersionInfoSoftwareNameLabel->setText("Varzel v1.0 (Remote)");
  multi.show();
  saveScreenshot(&multi, "about_box_multi");
}

}  // namespace
