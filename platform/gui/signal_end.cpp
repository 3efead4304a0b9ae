/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of the program's end on the GUI thread. The handler
 * sets gPending and writes a byte into a socket pair; a QSocketNotifier on the read end drains the
 * pair and runs the end. The pair and the flag are process globals, so one SignalEnd works at a
 * time. Its destructor restores the saved handlers and lets message boxes show again.
 */
#include "signal_end.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <utility>

#include "qt_message_box.h"

namespace platform::gui {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gPipe[2] = {-1, -1};
// Set by the handler, on whichever thread the signal came; cleared with the SignalEnd.
std::atomic<bool> gPending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");

// The handler does only async-signal-safe work: an atomic store and write(). errno is saved and
// restored because the interrupted code may be reading it.
void onSignal(int) {
  gPending.store(true);
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);  // a full pipe already holds a wake-up
  errno = saved;
}

}  // namespace

SignalEnd::SignalEnd(std::function<void()> end) : _end(std::move(end)) {
  gPending.store(false);
  // If socketpair fails, no handlers are installed, and the destructor's descriptor check skips
  // the restore.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return;
  }
  _notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(_notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Drains every pending byte, because several signals may have written before the notifier
    // fired. The non-blocking read ends the loop once the socket is empty.
    while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
    _received = true;
    if (_end) _end();
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // With SA_RESTART, system calls the signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &_previous[i]);
}

SignalEnd::~SignalEnd() {
  // This runs even when setup failed, so boxes show again in every case.
  answerBoxesAsClosed(false);
  if (gPipe[0] < 0) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &_previous[i], nullptr);
  delete _notifier;
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
  gPending.store(false);
}

bool SignalEnd::pending() { return gPending.load(); }

void closeModalWindows() {
  // The ending flag is set first, so a box raised while a window closes answers at once.
  answerBoxesAsClosed();
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isModal()) window->close();
}

}  // namespace platform::gui
