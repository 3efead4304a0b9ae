/*
 * Runs a procedure on a pthread. create makes an eventfd as the end event and starts trampoline.
 * trampoline stores the procedure's return value as the exit code, then writes the event. The
 * destructor waits a second, warns if the thread is still running, then joins it however long that
 * takes, and closes the event descriptor.
 */
#include "zethread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "log.h"

zeThread::zeThread(zeThreadProc proc, void* argument) { create(proc, argument); }

zeThread::~zeThread() {
  if (_joinable) {
    // The thread is never cancelled: after the warning, the join blocks until the procedure
    // returns.
    if (!waitFor(1000))
      platform::log::write(platform::log::Warn, "zeThread: thread still running one second after its owner let go; waiting");
    pthread_join(_thread, nullptr);
  }
  close();
}

bool zeThread::create(zeThreadProc proc, void* argument) {
  if (isValid() || _joinable) return false;
  // The eventfd is the handle isValid reports, and trampoline signals it once the procedure
  // returns.
  _handle = ::eventfd(0, EFD_CLOEXEC);
  if (_handle < 0) {
    platform::log::post(platform::log::Error, "zeThread: cannot create the thread's end event: %s", std::strerror(errno));
    return false;
  }
  _proc = proc;
  _argument = argument;
  const int err = pthread_create(&_thread, nullptr, &zeThread::trampoline, this);
  if (err != 0) {
    platform::log::post(platform::log::Error, "zeThread: cannot start a thread: %s", std::strerror(err));
    // The event descriptor is closed when the thread fails to start, so the object is empty again
    // and create may be retried.
    close();
    return false;
  }
  _joinable = true;
  return true;
}

void* zeThread::trampoline(void* self) {
  auto* t = static_cast<zeThread*>(self);
  // The exit code is stored before the end event is written.
  t->_exitCode = t->_proc(t->_argument);
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(t->_handle, &one, sizeof one);
  return nullptr;
}
