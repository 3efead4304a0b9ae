/*
 * Hands one request at a time from a caller to a worker thread, using a single mutex and condition
 * variable. Create starts run, which runs ThreadProc and clears _running when it returns.
 * CallWorker posts a request, then waits until either Reply sets _replyReady or the worker ends.
 * The worker takes requests with GetRequest, or looks at a pending one with CheckRequest.
 */
#include "am_thread.h"

#include "log.h"

CAMThread::~CAMThread() { Close(); }

bool CAMThread::Create() {
  std::lock_guard lock(_mutex);
  // Refuses a second start while a worker runs.
  if (_running) return false;
  // A worker that has ended is joined before the next starts.
  if (_thread.joinable()) _thread.join();
  _requestPending = false;
  _replyReady = false;
  try {
    _thread = std::thread(&CAMThread::run, this);
  } catch (...) {
    platform::log::caught("CAMThread::Create");
    return false;
  }
  _running = true;
  return true;
}

void CAMThread::run() {
  ThreadProc();
  std::lock_guard lock(_mutex);
  // Clearing _running under the lock and notifying wakes any CallWorker still waiting, which then
  // answers E_FAIL.
  _running = false;
  _cv.notify_all();
}

DWORD CAMThread::CallWorker(DWORD request) {
  CAutoLock access(&m_AccessLock);
  std::unique_lock lock(_mutex);
  if (!_running) return static_cast<DWORD>(E_FAIL);
  _request = request;
  _requestPending = true;
  _replyReady = false;
  _cv.notify_all();
  // Waits for the reply, or for the worker to end without replying.
  _cv.wait(lock, [this] { return _replyReady || !_running; });
  _requestPending = false;
  if (!_replyReady) return static_cast<DWORD>(E_FAIL);
  _replyReady = false;
  return _reply;
}

void CAMThread::Close() {
  // Skips the join when Close runs on the worker itself, because a thread cannot join itself.
  if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id()) _thread.join();
}

bool CAMThread::ThreadExists() const {
  std::lock_guard lock(_mutex);
  return _running;
}

DWORD CAMThread::GetRequest() {
  std::unique_lock lock(_mutex);
  _cv.wait(lock, [this] { return _requestPending; });
  _requestPending = false;
  return _request;
}

bool CAMThread::CheckRequest(DWORD* request) {
  std::lock_guard lock(_mutex);
  if (!_requestPending) return false;
  if (request != nullptr) *request = _request;
  return true;
}

void CAMThread::Reply(DWORD value) {
  std::lock_guard lock(_mutex);
  _reply = value;
  _replyReady = true;
  _cv.notify_all();
}
