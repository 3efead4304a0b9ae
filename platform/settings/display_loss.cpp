/*
 * Keeps one mutex-guarded list of guarded X connections for the process. ioErrorHandler checks
 * each broken display against it: a listed one returns at once, and any other goes to the handler
 * that replaced() noted.
 */
#include "display_loss.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "log.h"

namespace platform::display {
namespace {

std::mutex gLock;
std::vector<_XDisplay*>& guarded() {  // under gLock
  static std::vector<_XDisplay*> displays;
  return displays;
}
std::atomic<IoErrorHandler> gPrevious{nullptr};
// exchange lets only the first call of broken() log, even when several threads reach it at once.
std::atomic<bool> gSaid{false};

bool isGuarded(_XDisplay* display) {
  std::lock_guard lock(gLock);
  const auto& displays = guarded();
  return std::find(displays.begin(), displays.end(), display) != displays.end();
}

}  // namespace

int ioErrorHandler(_XDisplay* display) {
  if (isGuarded(display)) return 0;
  const IoErrorHandler previous = gPrevious.load();
  return previous != nullptr ? previous(display) : 0;
}

void replaced(IoErrorHandler previous) {
  // Ignoring null and ioErrorHandler itself means that a second install, whose XSetIOErrorHandler
  // returns ioErrorHandler, keeps the handler from before the first.
  if (previous != nullptr && previous != &ioErrorHandler) gPrevious.store(previous);
}

void broken() {
  if (!gSaid.exchange(true))
    log::post(log::Warn, "X display: a connection broke (its server ended or closed it)");
}

void guard(_XDisplay* display) {
  std::lock_guard lock(gLock);
  guarded().push_back(display);
}

void unguard(_XDisplay* display) {
  std::lock_guard lock(gLock);
  auto& displays = guarded();
  // Erases one entry only, so a display guarded twice stays guarded until it is unguarded twice.
  if (const auto it = std::find(displays.begin(), displays.end(), display); it != displays.end()) displays.erase(it);
}

}  // namespace platform::display
