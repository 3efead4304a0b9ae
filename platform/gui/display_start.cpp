#include "display_start.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "log.h"

extern char** environ;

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
struct sigaction gPreviousCrash;
std::atomic<DisplayStart*> gCurrent{nullptr};

constexpr char kWhy[] = "no X server takes a connection there";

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

// The socket of a server on this machine for ":N[.S]" or "unix:N[.S]";
// empty for a display of another kind.
std::string localSocket(const QByteArray& display) {
  const QByteArray name = display.startsWith("unix:") ? display.mid(4) : display;
  if (!name.startsWith(':')) return {};
  const qsizetype dot = name.indexOf('.');
  const QByteArray number = name.mid(1, dot < 0 ? -1 : dot - 1);
  bool isNumber = false;
  number.toUInt(&isNumber);
  return isNumber ? "/tmp/.X11-unix/X" + number.toStdString() : std::string();
}

// Whether a server answers a connection's setup on `fd`: any answer
// (success, failure, authenticate) comes within moments from a live server;
// a server that is ending may still accept the connection, but never
// answers. Async-signal-safe.
bool answersSetup(int fd) {
  // Little-endian, protocol 11.0, no authorisation.
  constexpr unsigned char kSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (::send(fd, kSetup, sizeof kSetup, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof kSetup)) return false;
  pollfd p{fd, POLLIN, 0};
  unsigned char status = 0;
  return ::poll(&p, 1, 5000) == 1 && ::read(fd, &status, 1) == 1;
}

// Whether a server takes a connection at the socket, as its abstract name
// (which xcb tries first) or its file, and answers it. Async-signal-safe.
bool takesConnection(const std::string& socketPath) {
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
    if (offset + socketPath.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, socketPath.data(), socketPath.size());
    const auto size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + socketPath.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
    const bool answered = connected && answersSetup(fd);
    ::close(fd);
    if (connected) return answered;
  }
  return false;
}

void pass(const Held& held) {
  const QMessageLogContext context(held.file.isNull() ? nullptr : held.file.constData(), held.line,
                                   held.function.isNull() ? nullptr : held.function.constData(),
                                   held.category.isNull() ? nullptr : held.category.constData());
  qt_message_output(held.type, context, held.message);
}

}  // namespace

DisplayStart::DisplayStart(QString program, int argc, char** argv, Fallback fallback)
    : _program(std::move(program)), _fallback(fallback) {
  const char* named = option(argc, argv, "-display");
  _display = named != nullptr ? QByteArray(named) : qgetenv("DISPLAY");
  if (!startsOnXcb(argc, argv)) return;
  _then = fallback == Fallback::End ? "ending" : "running without a display";
  _line = line(_program, _display, _then);
  _socket = localSocket(_display);
  if (fallback == Fallback::WithoutDisplay) {
    _again.assign(argv, argv + argc);
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) _environment.emplace_back(*e);
    for (std::string& a : _again) _againArgv.push_back(a.data());
    _againArgv.push_back(nullptr);
    for (std::string& e : _environment) _againEnvp.push_back(e.data());
    _againEnvp.push_back(nullptr);
  }
  _holding = true;
  gCurrent.store(this);
  gPrevious = qInstallMessageHandler(&onMessage);
  struct sigaction crash {};
  crash.sa_handler = &onCrash;
  sigemptyset(&crash.sa_mask);
  sigaction(SIGSEGV, &crash, &gPreviousCrash);
}

DisplayStart::~DisplayStart() { made(); }

void DisplayStart::made() {
  if (!std::exchange(_holding, false)) return;
  gCurrent.store(nullptr);
  sigaction(SIGSEGV, &gPreviousCrash, nullptr);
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

std::string DisplayStart::reason(const QByteArray& display, const char* then) {
  if (display.isEmpty()) return std::string("cannot open an X display (DISPLAY is not set); ") + then;
  return "cannot open the X display " + display.toStdString() + " (" + kWhy + "); " + then;
}

std::string DisplayStart::line(const QString& program, const QByteArray& display, const char* then) {
  return program.toStdString() + ": " + reason(display, then) + "\n";
}

void DisplayStart::say(const QString& program, const QByteArray& display, const char* then) {
  std::fputs(line(program, display, then).c_str(), stderr);
  platform::log::post(platform::log::Error, "%s", reason(display, then).c_str());
}

void DisplayStart::onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  DisplayStart* current = gCurrent.load();
  {
    const std::lock_guard lock(gMutex);
    gHeld.push_back({type, QByteArray(context.file), QByteArray(context.function), QByteArray(context.category),
                     context.line, message});
  }
  if (type != QtFatalMsg || current == nullptr) return;
  if (opens(current->_display)) {
    current->made();  // Qt's messages as they came; Qt then ends the process as it would have
    return;
  }
  {
    const std::lock_guard lock(gMutex);
    gHeld.clear();
  }
  platform::log::post(platform::log::Error, "%s", reason(current->_display, current->_then).c_str());
  std::fflush(nullptr);
  current->fallBack();
}

// A segmentation fault while the application is made: where the display's
// server is gone, the connection's setup met its end.
void DisplayStart::onCrash(int) {
  const DisplayStart* current = gCurrent.load();
  if (current != nullptr && !current->_socket.empty() && !takesConnection(current->_socket)) current->fallBack();
  // Another cause: the handler before takes it (raised again, as a fault
  // raised by kill() or raise() would not come again by itself).
  sigaction(SIGSEGV, &gPreviousCrash, nullptr);
  raise(SIGSEGV);
}

void DisplayStart::fallBack() const {
  // Async-signal-safe: a crash's handler runs it.
  ssize_t written = ::write(STDERR_FILENO, _line.data(), _line.size());
  (void)written;
  if (_fallback == Fallback::WithoutDisplay) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve("/proc/self/exe", _againArgv.data(), _againEnvp.data());
  }
  ::_exit(1);
}

}  // namespace platform::gui
