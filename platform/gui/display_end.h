// Ends a Qt program whose X display went away (its server ended, a logout,
// a closed remote desktop) the way a signal ends it, with status 1 and a
// line that says why.
//
// Qt's xcb platform ends the process with exit(1) as soon as its event loop
// finds the connection broken, right there: no event, no code after the
// loop runs, while the engines' threads go on. It warns first, on the GUI
// thread; that warning runs the program's `end` instead, inside whatever
// the loop was doing, and then the process ends without going back to it:
//
//   DisplayEnd displayEnd("pellamdesk", [&] { closeModalWindows(); form.reset(); });
//
// So `end` saves what a signal's end saves without the event loop (no exec,
// no processEvents: the loop would end the process at once); boxes raised
// meanwhile answer as closed. The line comes first, on standard error and
// in the log. A display that went away after the loop had ended (the
// program was ending anyway) shows in lost(); the program then says so
// (say()) and ends with 1 too.
//
// GUI thread only; one at a time per process, made after the application.
#pragma once

#include <QString>

#include <functional>

namespace platform::gui {

class DisplayEnd {
 public:
  DisplayEnd(QString program, std::function<void()> end);
  ~DisplayEnd();
  DisplayEnd(const DisplayEnd&) = delete;
  DisplayEnd& operator=(const DisplayEnd&) = delete;

  // Whether the application's connection to its X display broke; false
  // without one (another platform, offscreen).
  static bool lost();
  // The line: on standard error and in the log.
  void say() const;

 private:
  // Qt's message handler while one is made.
  static void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
  // Says so, runs `end` and ends the process with status 1.
  [[noreturn]] void endNow();

  QString _program;
  std::function<void()> _end;
};

}  // namespace platform::gui
