// zeThread: a thread started at construction; its handle becomes readable when it ends.
#pragma once

#include <pthread.h>

#include "zethreadhandle.h"

// The thread procedure: takes the argument, returns the exit code.
using zeThreadProc = unsigned long (*)(void* argument);

class zeThread : public zeThreadHandle {
 public:
  zeThread() = default;
  // Starts the thread at once; a failure is reported on standard error and leaves
  // the handle invalid.
  zeThread(zeThreadProc proc, void* argument);
  // Waits for the thread. When it has not ended within a second, a line is written
  // to standard error and the wait goes on: a thread is never killed.
  ~zeThread() override;

  // False when a thread is already held or the start failed.
  bool create(zeThreadProc proc, void* argument);
  // The exit code once the thread has ended.
  unsigned long getExitCode() const { return _exitCode; }

 private:
  static void* trampoline(void* self);

  pthread_t _thread{};
  bool _joinable = false;
  zeThreadProc _proc = nullptr;
  void* _argument = nullptr;
  unsigned long _exitCode = 0;
};
