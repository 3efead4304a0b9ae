// Helpers for the GUI tests: a QApplication per test with the GUI layer's
// property frame installed, as a GUI program has it; a fixture that also
// installs the Qt message box; and driving a modal dialog from a timer while
// the code under test waits in it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>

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

// Whether the GUI thread handles an event posted now within a second: it
// is not held up (by an engine call, say).
inline bool handlesEvents() {
  bool handled = false;
  QTimer::singleShot(0, [&handled] { handled = true; });
  for (int turn = 0; turn < 100 && !handled; ++turn) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return handled;
}

}  // namespace vz_gui_test
