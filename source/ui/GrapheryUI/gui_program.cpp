#include "gui_program.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "action.h"
#include "display_end.h"
#include "display_start.h"
#include "property_frame.h"
#include "qt_message_box.h"
#include "signal_end.h"

namespace {

// Shows an exception's message; the program then ends.
void showException(const QString& program, const char* what) {
  QMessageBox::critical(nullptr, program, QString::fromUtf8(what));
}

// The application: an exception that escapes an event handler is shown and ends the loop.
class GuiApplication : public QApplication {
 public:
  GuiApplication(int& argc, char** argv, QString program) : QApplication(argc, argv), _program(std::move(program)) {}

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      fail(e.what());
    } catch (...) {
      fail("Unknown exception.");
    }
    return false;
  }

 private:
  void fail(const char* what) {
    if (_failed) return;
    _failed = true;
    showException(_program, what);
    exit(0);
  }

  QString _program;
  bool _failed = false;
};

// Ends the event loop once the main form has closed (a close it refused
// leaves it open and the loop running).
class MainFormWatcher : public QObject {
 public:
  explicit MainFormWatcher(QWidget* form) : QObject(form), _form(form) { form->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close)
      QTimer::singleShot(0, this, [this] {
        if (!_form->isVisible()) QCoreApplication::quit();
      });
    return false;
  }

 private:
  QWidget* _form;
};

// Ends the program on a signal as its Exit does: the modal windows close
// first, and once their event loops returned the main form closes (a form
// closed beneath a dialog would free what the dialog's caller still uses).
class SignalExit {
 public:
  SignalExit() : _signals([this] { begin(); }) {
    _retry.setInterval(10);
    QObject::connect(&_retry, &QTimer::timeout, [this] { closeMainForm(); });
  }
  void watch(QWidget* form) { _form = form; }
  // A signal came, its end run or not yet (the event loop may not have run).
  bool ending() const { return _signals.received() || platform::gui::SignalEnd::pending(); }

 private:
  void begin() {
    platform::gui::closeModalWindows();
    _retry.start();
  }
  void closeMainForm() {
    if (QThread::currentThread()->loopLevel() > 1) {
      platform::gui::closeModalWindows();  // one shown meanwhile
      return;
    }
    _retry.stop();
    if (_form != nullptr) platform::gui::closeWhenReturned(_form);
  }

  platform::gui::SignalEnd _signals;
  QTimer _retry;
  QWidget* _form = nullptr;
};

}  // namespace

QPoint CenteredPosition(QSize size, QRect desktop) {
  return desktop.topLeft() + QPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2);
}

void CenterOnDesktop(QWidget* control) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  control->move(CenteredPosition(control->frameGeometry().size(), screen->geometry()));
}

void GrowToContents(QWidget* window) {
  // Hints that changed with new texts reach the layouts first, innermost
  // first, so that each layout sees its children's new hints.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QList<QWidget*> children = window->findChildren<QWidget*>();
  for (auto child = children.rbegin(); child != children.rend(); ++child)
    if (QLayout* layout = (*child)->layout()) layout->activate();
  if (QLayout* layout = window->layout()) layout->activate();
  // A window never sized yet starts from its least size.
  QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->minimumSize();
  size = size.expandedTo(window->sizeHint());  // no hint without a layout
  size.setWidth(std::max(size.width(), BarsWidth(window)));
  if (window->minimumSize() == window->maximumSize())
    window->setFixedSize(size);
  else
    window->resize(size);
}

int BarsWidth(const QWidget* window) {
  const auto* main = qobject_cast<const QMainWindow*>(window);
  if (main == nullptr) return 0;
  int width = main->menuWidget() != nullptr ? main->menuWidget()->sizeHint().width() : 0;
  if (const auto* bar = main->findChild<const QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
    width = std::max(width, bar->sizeHint().width());
  return width;
}

int WidthForTexts(const QLabel* label, const QStringList& texts) {
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, label->fontMetrics().horizontalAdvance(text));
  const QMargins margins = label->contentsMargins();
  return widest + margins.left() + margins.right() + 2 * label->margin();
}

QString GuiProgramUsage(const GuiProgramDesign& design) {
  return "usage: " + design.name + " [--help]\n" + design.about +
         "It needs the X display $DISPLAY names: one that cannot be opened ends it with\n"
         "status 1 and a line naming it, as does its loss while it runs.\n"
         "SIGINT, SIGTERM and SIGHUP end it as its Exit does.\n";
}

int RunGuiProgram(int argc, char** argv, const GuiProgramDesign& design) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "-h") != 0) continue;
    std::fputs(GuiProgramUsage(design).toUtf8().constData(), stdout);
    return 0;
  }
  // Video windows embed by X11 window id: xcb wherever an X display is.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  platform::gui::DisplayStart displayStart(design.name, argc, argv);
  GuiApplication app(argc, argv, design.name);
  displayStart.made();
  app.setApplicationName(design.name);
  app.setWindowIcon(design.drawIcon ? QIcon(design.drawIcon()) : design.icon);
  app.setQuitOnLastWindowClosed(false);
  const platform::MessageBoxHandler previous = platform::gui::installMessageBoxHandler();
  const platform::com::PropertyFrameHandler previousFrame = platform::gui::installPropertyFrame();

  SignalExit signalExit;

  std::unique_ptr<QWidget> mainForm;
  // A lost display ends the program at once, as Exit would have: nothing is
  // saved yet while the main form is made.
  platform::gui::DisplayEnd displayEnd(design.name, [&] {
    if (mainForm == nullptr) return;
    platform::gui::closeModalWindows();
    mainForm->close();
    mainForm.reset();
  });
  bool thrown = false;
  try {
    mainForm = design.createMainForm();
  } catch (const std::exception& e) {
    thrown = true;
    showException(design.name, e.what());
  }
  // A signal while the form was made ends it at once (its destructor does
  // what its Exit does).
  const bool made = mainForm != nullptr;
  if (made && !signalExit.ending()) {
    new MainFormWatcher(mainForm.get());
    signalExit.watch(mainForm.get());
    mainForm->show();
    app.exec();
  }
  signalExit.watch(nullptr);
  mainForm.reset();
  platform::com::setPropertyFrameHandler(previousFrame);
  platform::setMessageBoxHandler(previous);
  // The display went away while the program ended: said, and the end is 1.
  if (made && platform::gui::DisplayEnd::lost()) {
    displayEnd.say();
    return 1;
  }
  if (made || thrown || design.notStarted == 0) return 0;
  std::fprintf(stderr, "%s: the engine did not start\n", qPrintable(design.name));
  return design.notStarted;
}
