/*
 * Runs the transform filter's frame thread as a command loop that accepts only the initialise
 * command at first and then serves the others. The frame loop inside it keeps a stop command
 * queued, so the caller's reply to stop comes only after frames have ceased.
 */
#include "CTransformNWorker.h"

#include <chrono>
#include <thread>

#include "CTransformNFilter.h"

CTransformNWorker::~CTransformNWorker() {
  // Stop first ends any frame loop, then exit makes ThreadProc return before Close.
  CallWorker(CmdStop);
  CallWorker(CmdExit);
  Close();
}

DWORD CTransformNWorker::ThreadProc() {
  for (;;) {
    const DWORD c = GetRequest();
    if (c == CmdInit) {
      Reply(0);
      break;
    }
    // A command sent before initialise is answered E_UNEXPECTED and otherwise ignored.
    Reply(static_cast<DWORD>(E_UNEXPECTED));
  }
  for (;;) {
    const DWORD c = GetRequest();
    switch (c) {
      case CmdPause:
      case CmdRun:
        Reply(0);
        FrameLoop();
        break;
      case CmdStop:
      case CmdExit:
        Reply(0);
        break;
      default:
        Reply(static_cast<DWORD>(E_NOTIMPL));
        break;
    }
    // Stop is answered and the thread keeps waiting; only exit leaves the loop.
    if (c == CmdExit) return 0;
  }
}

// Frames while the filter is paused or running; a pending stop ends the
// loop and is answered by ThreadProc.
void CTransformNWorker::FrameLoop() {
  for (;;) {
    DWORD c = 0;
    // CheckRequest only peeks, so a stop stays queued for ThreadProc to take and answer.
    if (CheckRequest(&c)) {
      if (c == CmdStop) return;
      // Other commands are consumed here: a repeated pause or run keeps the loop going, and any
      // other command gets E_UNEXPECTED.
      GetRequest();
      Reply(c == CmdPause || c == CmdRun ? 0 : static_cast<DWORD>(E_UNEXPECTED));
      continue;
    }
    if (_filter->IsActive()) {
      _filter->WaitFramePeriod();
      // The queue is checked again after the wait so that a command arriving during the frame
      // period is handled before another frame is made.
      if (!CommandPending()) _filter->GenerateOutput();
    } else {
      // While the filter is neither paused nor running, it is checked every 10 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}
