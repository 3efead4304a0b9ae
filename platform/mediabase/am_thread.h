// A worker thread that takes one request at a time from its owner:
// CallWorker posts a request and waits for the worker's Reply. The worker
// runs ThreadProc, which takes requests with GetRequest (waiting) or looks
// for one with CheckRequest (without taking it).
//
// Threading: CallWorker may be called from any thread (serialised); the
// other protected calls only from the worker. A worker that ends without
// replying answers E_FAIL to the waiting caller. The derived class must
// call Close in its destructor (ThreadProc is its own virtual).
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "crit_sec.h"
#include "types.h"

class CAMThread {
 public:
  CAMThread() = default;
  CAMThread(const CAMThread&) = delete;
  CAMThread& operator=(const CAMThread&) = delete;
  virtual ~CAMThread();

  // Starts the worker; false when it already runs or cannot start.
  bool Create();
  // Posts `request` and waits for the worker's answer; E_FAIL when no worker runs.
  DWORD CallWorker(DWORD request);
  // Waits for the worker to end (after it was asked to).
  void Close();
  bool ThreadExists() const;

  // Serialises the callers of CallWorker (held across the call).
  CCritSec m_AccessLock;
  // Free for the derived class: guards what the worker shares with its callers.
  CCritSec m_WorkerLock;

 protected:
  virtual DWORD ThreadProc() = 0;

  // Worker side.
  DWORD GetRequest();
  // True with the pending request (left pending) when there is one.
  bool CheckRequest(DWORD* request);
  void Reply(DWORD value);

 private:
  void run();

  std::thread _thread;
  mutable std::mutex _mutex;
  std::condition_variable _cv;
  // All guarded by _mutex.
  bool _requestPending = false;
  DWORD _request = 0;
  bool _replyReady = false;
  DWORD _reply = 0;
  bool _running = false;  // between Create and the end of ThreadProc
};
