// Helpers for the GUI tests: a QApplication per test with the GUI layer's
// property frame installed, as a GUI program has it; a fixture that also
// installs the Qt message box; driving a modal dialog from a timer while
// the code under test waits in it; and opening menus as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "property_frame.h"
#include "qt_message_box.h"

// Texts in test messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vz_gui_test {

inline std::unique_ptr<QApplication> makeApplication() {
  static int argc = 1;
  static char name[] = "gui_test";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QApplication>(argc, argv);
  platform::gui::installPropertyFrame();
  return app;
}

// A test with its own application, with both of the GUI layer's handlers
// installed (the property frame and the message box) as a GUI program has
// them; the previous message-box handler comes back afterwards.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _app = makeApplication();
    _previousBox = platform::gui::installMessageBoxHandler();
  }
  void TearDown() override {
    platform::setMessageBoxHandler(std::move(_previousBox));
    _app.reset();
  }
  std::unique_ptr<QApplication> _app;

 private:
  platform::MessageBoxHandler _previousBox;
};

// The first visible top-level widget of type T, or null.
template <class T>
T* findTopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// Runs `drive` on the first visible T once it shows (looking for a second);
// a watchdog closes it if it is still open ten seconds later, so that a
// failed drive cannot hang the test.
template <class T>
void whenShown(std::function<void(T*)> drive, int tries = 50) {
  QTimer::singleShot(tries == 50 ? 0 : 20, [drive, tries] {
    if (T* t = findTopLevel<T>()) {
      QTimer::singleShot(10000, t, [t] {
        ADD_FAILURE() << "dialog left open";
        t->close();
      });
      drive(t);
    } else if (tries > 0) {
      whenShown<T>(drive, tries - 1);
    } else {
      ADD_FAILURE() << "dialog not shown";
    }
  });
}

// What a user sees of the last menu of `path` (menus of `bar`, each the
// submenu of the one before), each opened as hovering its item opens it:
// the bar's title made active, then each next one's item. The captions of
// the items it shows on the screen (its window shown by the window system,
// whatever covers it), separators left out; none when it did not show. The
// menus are closed again, as a user closes them. No pointer event is used:
// other programs on the display may move the pointer meanwhile.
inline QStringList shownByHand(QMenuBar* bar, const std::vector<QMenu*>& path) {
  const auto shows = [](QMenu* menu) {
    for (int turn = 0; turn < 100; ++turn) {
      if (menu->isVisible() && menu->windowHandle() != nullptr && menu->windowHandle()->isVisible()) return true;
      QTest::qWait(10);
    }
    return false;
  };
  bar->setActiveAction(path.front()->menuAction());
  bool shown = shows(path.front());
  for (std::size_t i = 1; shown && i < path.size(); ++i) {
    path[i - 1]->setActiveAction(path[i]->menuAction());
    shown = shows(path[i]);
  }
  QStringList items;
  if (shown)
    for (QAction* item : path.back()->actions())
      if (item->isVisible() && !item->isSeparator()) items << item->text();
  // One Escape a menu, then the bar's title, left highlighted.
  for (int turn = 0; turn < 10 && QApplication::activePopupWidget() != nullptr; ++turn)
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  QTest::keyClick(bar, Qt::Key_Escape);
  return items;
}

// Whether the GUI thread handles an event posted now within a second: it
// is not held up (by an engine call, say).
inline bool handlesEvents() {
  bool handled = false;
  QTimer::singleShot(0, [&handled] { handled = true; });
  for (int turn = 0; turn < 100 && !handled; ++turn) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return handled;
}

}  // namespace vz_gui_test
