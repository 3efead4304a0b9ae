/*
 * Sends handlers to the thread that owns _context, either directly when already on it or as a
 * queued call; _closed is checked again when a queued call runs, so nothing runs after close().
 */
#include "engine_event_port.h"

#include <QThread>

namespace platform::gui {

EngineEventPort::EngineEventPort() : _context(std::make_unique<QObject>()) {}

EngineEventPort::~EngineEventPort() {
  close();
  _context.reset();  // discards what is still queued for it
}

bool EngineEventPort::deliver(std::function<void()> handler) {
  if (QThread::currentThread() == _context->thread()) {
    if (_closed.load()) return false;
    handler();
    return true;
  }
  std::lock_guard lock(_mutex);
  // Checked under the mutex, so close() cannot fall between this check and the queueing.
  if (_closed.load()) return false;
  QMetaObject::invokeMethod(
      _context.get(),
      [this, handler = std::move(handler)] {
        if (!_closed.load()) handler();
      },
      Qt::QueuedConnection);
  return true;
}

void EngineEventPort::close() {
  std::lock_guard lock(_mutex);
  _closed.store(true);
}

}  // namespace platform::gui
