// Ends a Qt program on SIGTERM, SIGINT and SIGHUP the way its own Exit
// does. The handler only marks the end pending and writes a byte to a
// socket pair (async-signal-safe); the GUI thread reads it and runs the
// program's end there.
//
//   SignalEnd end([&] { closeModalWindows(); application.quit(); });
//
// A loop of remote calls on the GUI thread stops once the end is pending
// (pending()), so the end's turn comes within one more call however slow
// the replies.
//
// One at a time per process; the previous handlers come back when it goes,
// and message boxes show again.
// GUI thread only, but pending() from any thread.
#pragma once

#include <signal.h>

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform::gui {

class SignalEnd : public QObject {
 public:
  explicit SignalEnd(std::function<void()> end);
  ~SignalEnd() override;
  SignalEnd(const SignalEnd&) = delete;
  SignalEnd& operator=(const SignalEnd&) = delete;

  // Whether a signal came (the end has run).
  bool received() const { return _received; }
  // Whether a signal came since the process's SignalEnd was made, from the
  // moment its handler ran (the end may not have run yet); false without
  // one.
  static bool pending();

 private:
  std::function<void()> _end;
  QSocketNotifier* _notifier = nullptr;
  struct sigaction _previous[3] = {};
  bool _received = false;
};

// Closes every modal window showing, as its close button would: a message
// box answers as closed without a button, a dialog is rejected, and the
// event loop each ran returns. A window that refuses stays. Message boxes
// raised later answer at once the same way: the program is ending.
void closeModalWindows();

}  // namespace platform::gui
