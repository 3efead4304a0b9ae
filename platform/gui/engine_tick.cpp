/*
 * Hands a query to a worker thread through _query under _mutex. The worker stores the returned
 * handler in _answer and queues finish() on _context, which runs the handler on the GUI thread.
 * settle() and close() instead wait on _changed and take the answer themselves.
 */
#include "engine_tick.h"

#include <QObject>

#include <utility>

EngineTick::EngineTick(Handler onBusy, Mode mode)
    : _onBusy(std::move(onBusy)), _mode(mode), _context(std::make_unique<QObject>()) {}

EngineTick::~EngineTick() {
  close();
  {
    std::lock_guard lock(_mutex);
    // _stop wakes run(), which ends once no query is pending; the join then waits for any query
    // still being asked.
    _stop = true;
  }
  _changed.notify_all();
  if (_thread.joinable()) _thread.join();
  _context.reset();  // discards an answer's notice still queued
}

bool EngineTick::start(Query query) {
  if (_closed) return false;
  // _out stays true until takeAnswer() clears it, so a start made before the last handler ran
  // skips its turn.
  if (_out) {
    if (_onBusy) _onBusy();
    return false;
  }
  if (_mode == Mode::Inline) {
    if (Handler handler = query()) handler();
    return true;
  }
  _out = true;
  {
    std::lock_guard lock(_mutex);
    _query = std::move(query);
  }
  _changed.notify_all();
  if (!_thread.joinable()) _thread = std::thread([this] { run(); });
  return true;
}

void EngineTick::run() {
  for (;;) {
    Query query;
    {
      std::unique_lock lock(_mutex);
      _changed.wait(lock, [this] { return _stop || _query; });
      if (!_query) return;
      query = std::move(_query);
      _query = nullptr;
    }
    Handler answer = query();
    {
      std::lock_guard lock(_mutex);
      _answer = std::move(answer);
      _answered = true;
    }
    _changed.notify_all();
    // This is only queued: if settle() or close() took the answer first, finish() finds _answered
    // false and returns.
    QMetaObject::invokeMethod(_context.get(), [this] { finish(); }, Qt::QueuedConnection);
  }
}

EngineTick::Handler EngineTick::takeAnswer(bool wait) {
  std::unique_lock lock(_mutex);
  if (wait) _changed.wait(lock, [this] { return _answered; });
  _answered = false;
  _out = false;
  return std::exchange(_answer, nullptr);
}

void EngineTick::finish() {
  {
    std::lock_guard lock(_mutex);
    if (!_out || !_answered) return;  // settled or closed meanwhile
  }
  if (Handler handler = takeAnswer(false)) handler();
}

void EngineTick::settle() {
  if (!_out) return;
  if (Handler handler = takeAnswer(true)) handler();
}

void EngineTick::close() {
  if (_closed) return;
  _closed = true;
  if (_out) takeAnswer(true);  // dropped
}
