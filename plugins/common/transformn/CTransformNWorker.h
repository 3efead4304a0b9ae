// The frame thread of CTransformNFilter. Commands as source streams use
// them: 0 initialise, 1 pause, 2 run, 3 stop, 4 exit. After 0 it waits for
// commands; 1 or 2 start the frame loop, which makes frames while the filter
// is paused or running and ends on 3. Its own lock (m_WorkerLock) is the
// filter's frame lock.
#pragma once

#include "am_thread.h"

class CTransformNFilter;

class CTransformNWorker : public CAMThread {
 public:
  enum Command : DWORD { CmdInit = 0, CmdPause = 1, CmdRun = 2, CmdStop = 3, CmdExit = 4 };

  explicit CTransformNWorker(CTransformNFilter* filter) : _filter(filter) {}
  ~CTransformNWorker() override;

  // True (and the command left pending) when one waits.
  bool CommandPending() { DWORD c; return CheckRequest(&c); }

 protected:
  DWORD ThreadProc() override;

 private:
  void FrameLoop();

  CTransformNFilter* _filter;  // owns the worker
};
