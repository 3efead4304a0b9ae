#include "display_end.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "log.h"
#include "qt_message_box.h"

namespace platform::gui {

namespace {

std::atomic<QtMessageHandler> gPrevious{nullptr};
std::atomic<DisplayEnd*> gCurrent{nullptr};  // the one to run; null once it ran

xcb_connection_t* applicationConnection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

// Qt's warning before its exit(1) comes on the GUI thread; any message
// there once the connection broke ends the program the same way.
void DisplayEnd::onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (const QtMessageHandler previous = gPrevious.load()) previous(type, context, message);
  if (qGuiApp == nullptr || QThread::currentThread() != qGuiApp->thread() || !lost()) return;
  if (DisplayEnd* current = gCurrent.exchange(nullptr)) current->endNow();
}

DisplayEnd::DisplayEnd(QString program, std::function<void()> end)
    : _program(std::move(program)), _end(std::move(end)) {
  gCurrent.store(this);
  gPrevious.store(qInstallMessageHandler(&onMessage));
}

DisplayEnd::~DisplayEnd() {
  gCurrent.store(nullptr);
  const QtMessageHandler current = qInstallMessageHandler(gPrevious.load());
  // Someone installed a handler meanwhile: theirs stays.
  if (current != &onMessage) qInstallMessageHandler(current);
}

bool DisplayEnd::lost() {
  xcb_connection_t* connection = applicationConnection();
  return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

void DisplayEnd::say() const {
  const QByteArray display = qgetenv("DISPLAY");
  std::fprintf(stderr, "%s: lost the X display %s (its server ended or closed the connection); ending\n",
               qPrintable(_program), display.constData());
  platform::log::post(platform::log::Error, "lost the X display %s (its server ended or closed the connection); ending",
                      display.constData());
}

void DisplayEnd::endNow() {
  say();
  answerBoxesAsClosed();
  if (_end) _end();
  // Nothing below the event loop runs again: the process ends here, its
  // threads stopped by `end` or not.
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace platform::gui
