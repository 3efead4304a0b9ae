// Starts and controls one thread. The handle is a descriptor that becomes
// readable when the thread has ended, so waitFor works on it.
//
// Owners stop their worker threads by clearing a run flag, waiting with
// Infinite and deleting the koThread. Threads are never killed: the
// destructor waits up to 1000 ms, logs a thread that is still running and
// then waits for it to end (a thread started suspended and never resumed is
// let go without running its procedure).
#pragma once

#include <memory>

#include "koThreadHandle.h"

class koThreadHandler;
struct koThreadState;

class KO_API koThread : public koThreadHandle {
 public:
  using ThreadProc = unsigned (*)(void*);

  enum PriorityEnum {
    PriorityOther = 0,  // reported only
    PriorityAboveNormal = 1,
    PriorityBelowNormal = 2,
    PriorityHighest = 3,
    PriorityIdle = 4,
    PriorityLowest = 5,
    PriorityNormal = 6,
  };

  // The exit code reported while the thread runs.
  static constexpr unsigned StillActive = 259;

  koThread();
  // Wraps a handle obtained elsewhere (no thread identifier).
  explicit koThread(Handle handle);
  // Start a thread at once (see create).
  koThread(ThreadProc procedure, void* argument, bool suspended);
  koThread(koThreadHandler* handler, bool suspended);
  ~koThread() override;

  // Starts a thread unless one is held; false when one is held or the
  // thread cannot be started (then nothing is held and isValid is false).
  bool create(ThreadProc procedure, void* argument, bool suspended);
  bool create(koThreadHandler* handler, bool suspended);

  // A running thread cannot be suspended here: always false.
  bool suspend() const;
  // Lets a thread started suspended run; true for a held thread.
  bool resume() const;
  // Threads are never killed: logs the request and returns false.
  bool terminate(unsigned exitCode) const;
  // Ends the calling thread with the given exit code.
  static void exit(unsigned exitCode);
  // The thread's result, or StillActive while it runs.
  bool getExitCode(unsigned& code) const;
  // Scheduling priority (the thread's nice value relative to the one it
  // started with); values outside 1 to 6 change nothing and give false.
  bool setPriority(PriorityEnum priority) const;
  PriorityEnum getPriority() const;
  // The thread's kernel identifier; 0 when this object did not start it.
  unsigned getThreadID() const { return _threadID; }

  // Runs a koThreadHandler (the argument); 0 for none.
  static unsigned callThreadHandlerProc(void* handler);

 private:
  bool start(ThreadProc procedure, void* argument, bool suspended);
  // Lets go of the started thread: waits up to 1000 ms, logs a thread
  // still running, then waits for it to end.
  void release();

  std::shared_ptr<koThreadState> _state;  // shared with the started thread
  unsigned _threadID = 0;
};
