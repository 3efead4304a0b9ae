#include "display_start.h"

#include <xcb/xcb.h>

#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "log.h"

namespace platform::gui {

namespace {

// A message Qt gave while the application was made, with copies of what
// its context points to.
struct Held {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString message;
};

std::mutex gMutex;
std::vector<Held> gHeld;  // under gMutex
QtMessageHandler gPrevious = nullptr;
std::atomic<DisplayStart*> gCurrent{nullptr};

// The value of Qt's option `name` (given with one dash or two), else null.
const char* option(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-' && arg[1] == '-') ++arg;
    if (qstrcmp(arg, name) == 0) return argv[i + 1];
  }
  return nullptr;
}

bool startsOnXcb(int argc, char** argv) {
  const char* chosen = option(argc, argv, "-platform");
  const QByteArray platform = chosen != nullptr ? QByteArray(chosen) : qgetenv("QT_QPA_PLATFORM");
  return platform.isEmpty() || platform.startsWith("xcb");
}

void pass(const Held& held) {
  const QMessageLogContext context(held.file.isNull() ? nullptr : held.file.constData(), held.line,
                                   held.function.isNull() ? nullptr : held.function.constData(),
                                   held.category.isNull() ? nullptr : held.category.constData());
  qt_message_output(held.type, context, held.message);
}

}  // namespace

DisplayStart::DisplayStart(QString program, int argc, char** argv, std::function<void()> failed)
    : _program(std::move(program)), _failed(std::move(failed)) {
  const char* named = option(argc, argv, "-display");
  _display = named != nullptr ? QByteArray(named) : qgetenv("DISPLAY");
  if (!startsOnXcb(argc, argv)) return;
  _holding = true;
  gCurrent.store(this);
  gPrevious = qInstallMessageHandler(&onMessage);
}

DisplayStart::~DisplayStart() { made(); }

void DisplayStart::made() {
  if (!std::exchange(_holding, false)) return;
  gCurrent.store(nullptr);
  const QtMessageHandler current = qInstallMessageHandler(gPrevious);
  if (current != &onMessage) qInstallMessageHandler(current);  // someone installed one meanwhile: theirs stays
  std::vector<Held> held;
  {
    const std::lock_guard lock(gMutex);
    held.swap(gHeld);
  }
  for (const Held& h : held) pass(h);
}

bool DisplayStart::opens(const QByteArray& display) {
  if (display.isEmpty()) return false;
  xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
  const bool opened = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return opened;
}

void DisplayStart::say(const QString& program, const QByteArray& display, const char* then) {
  if (display.isEmpty()) {
    std::fprintf(stderr, "%s: cannot open an X display (DISPLAY is not set); %s\n", qPrintable(program), then);
    platform::log::post(platform::log::Error, "cannot open an X display (DISPLAY is not set); %s", then);
    return;
  }
  std::fprintf(stderr, "%s: cannot open the X display %s (no X server takes a connection there); %s\n",
               qPrintable(program), display.constData(), then);
  platform::log::post(platform::log::Error, "cannot open the X display %s (no X server takes a connection there); %s",
                      display.constData(), then);
}

void DisplayStart::onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  DisplayStart* current = gCurrent.load();
  {
    const std::lock_guard lock(gMutex);
    gHeld.push_back({type, QByteArray(context.file), QByteArray(context.function), QByteArray(context.category),
                     context.line, message});
  }
  if (type == QtFatalMsg && current != nullptr) current->onFatal();
}

void DisplayStart::onFatal() {
  if (opens(_display)) {
    made();  // Qt's messages as they came; Qt then ends the process as it would have
    return;
  }
  {
    const std::lock_guard lock(gMutex);
    gHeld.clear();
  }
  if (_failed) _failed();
  say(_program, _display, "ending");
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace platform::gui
