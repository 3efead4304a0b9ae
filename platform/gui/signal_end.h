// Ends a Qt program on SIGTERM, SIGINT and SIGHUP the way its own Exit
// does. The handler only writes a byte to a socket pair (async-signal-safe);
// the GUI thread reads it and runs the program's end there.
//
//   SignalEnd end([&] { closeModalWindows(); application.quit(); });
//
// One at a time per process; the previous handlers come back when it goes,
// and message boxes show again.
// GUI thread only.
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
