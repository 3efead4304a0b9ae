/*
 * Starts a pthread and shares its control state, koThreadState, between the koThread and the
 * running thread through a shared_ptr. start creates an eventfd as the handle and gives the thread
 * a duplicate of it, which EndSignal writes when the thread ends, so waitFor on the handle waits
 * for the end. After creating the thread, start blocks until the thread has published its kernel
 * id and starting nice value. The thread then waits until it is released, either at once or
 * through resume. release lets a never-resumed thread end without running, waits for it and joins
 * it. The priority calls map named levels onto nice offsets from the starting value.
 */
#include "koThread.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "koNotify.h"
#include "koThreadHandler.h"

// What a koThread shares with the thread it started.
struct koThreadState {
  // Guards every field from tid down; the condition variable below is used with it.
  std::mutex mutex;
  // Notified when published, released or ended changes.
  std::condition_variable changed;
  koThread::ThreadProc procedure = nullptr;
  void* argument = nullptr;
  // Written by pthread_create in start; read only by release to join or detach.
  pthread_t thread{};
  // Guarded by mutex:
  pid_t tid = 0;
  int baseNice = 0;          // nice value the thread started with
  bool published = false;    // tid and baseNice are set
  bool released = false;     // the thread may run (resumed or never suspended)
  bool cancelled = false;    // released without running the procedure
  bool ended = false;
  unsigned exitCode = 0;
  // A duplicate of the handle's eventfd, so closing this one in EndSignal leaves the koThread's
  // handle open on the same counter.
  int doneFd = -1;           // the thread's own descriptor of the end signal
};

namespace {

// Lets the static koThread::exit find the calling thread's state; it stays null on threads not
// started by start, where exit only records nothing and calls pthread_exit.
thread_local koThreadState* tCurrent = nullptr;

// How long release waits for the end before it logs a warning and waits without limit.
constexpr unsigned kDestructorWaitMs = 1000;

// Marks the thread ended and signals the handle; runs also when the thread
// leaves through koThread::exit.
class EndSignal {
 public:
  explicit EndSignal(koThreadState& state) : _state(state) {}
  // ended is set under the mutex, so release's wait predicate sees it. Writing 1 to the eventfd
  // makes the handle readable, which is what waitFor polls for.
  ~EndSignal() {
    std::lock_guard lock(_state.mutex);
    _state.ended = true;
    uint64_t one = 1;
    if (::write(_state.doneFd, &one, sizeof one) < 0) {
      // The waiters also see `ended`; nothing more to do.
    }
    ::close(_state.doneFd);
    _state.doneFd = -1;
    _state.changed.notify_all();
  }
  EndSignal(const EndSignal&) = delete;
  EndSignal& operator=(const EndSignal&) = delete;

 private:
  koThreadState& _state;
};

// Takes over the heap-held shared_ptr from start, so the thread keeps the state alive even after
// release has reset the koThread's own reference by detaching.
void* threadEntry(void* raw) {
  auto* handed = static_cast<std::shared_ptr<koThreadState>*>(raw);
  std::shared_ptr<koThreadState> state = std::move(*handed);
  delete handed;
  tCurrent = state.get();
  bool run;
  {
    std::unique_lock lock(state->mutex);
    state->tid = ::gettid();
    // getpriority can legitimately return -1, so errno is cleared first; on an error the starting
    // nice value is taken as 0.
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(state->tid));
    state->baseNice = errno ? 0 : nice;
    // start waits for this flag, so tid is valid before create returns, even for a thread started
    // suspended.
    state->published = true;
    state->changed.notify_all();
    // For a thread not started suspended, released is already true and this returns at once.
    state->changed.wait(lock, [&] { return state->released; });
    run = !state->cancelled;
  }
  // Built after the wait so that the end is signalled both after the procedure and for a cancelled
  // thread that never ran it.
  EndSignal end(*state);
  if (run) {
    // Called without the mutex, so getExitCode, setPriority and release are not blocked while the
    // procedure runs.
    unsigned code = state->procedure(state->argument);
    std::lock_guard lock(state->mutex);
    state->exitCode = code;
  }
  return nullptr;
}

struct PriorityStep {
  koThread::PriorityEnum priority;
  int niceOffset;
};

// Normal first, so that clamped nice values read back as Normal where they can.
constexpr PriorityStep kPrioritySteps[] = {
    {koThread::PriorityNormal, 0},       {koThread::PriorityAboveNormal, -5},
    {koThread::PriorityBelowNormal, 5},  {koThread::PriorityHighest, -10},
    {koThread::PriorityLowest, 10},      {koThread::PriorityIdle, 19},
};

// Keeps values in the nice range -20 to 19. For example, with a starting nice of 15, BelowNormal
// (20), Lowest (25) and Idle (34) all clamp to 19.
int clampNice(int nice) { return nice < -20 ? -20 : (nice > 19 ? 19 : nice); }

}  // namespace

koThread::koThread() = default;

koThread::koThread(Handle handle) : koThreadHandle(handle) {}

koThread::koThread(ThreadProc procedure, void* argument, bool suspended) { create(procedure, argument, suspended); }

koThread::koThread(koThreadHandler* handler, bool suspended) { create(handler, suspended); }

// The thread is joined or detached before the handle descriptor is closed.
koThread::~koThread() {
  release();
  close();
}

void koThread::release() {
  if (!_state) return;
  std::unique_lock lock(_state->mutex);
  // A thread still waiting to be resumed is released with cancelled set, so it skips its procedure
  // and ends at once.
  if (!_state->released) {
    _state->cancelled = true;
    _state->released = true;
    _state->changed.notify_all();
  }
  bool ended = _state->changed.wait_for(lock, std::chrono::milliseconds(kDestructorWaitMs),
                                        [&] { return _state->ended; });
  // The mutex must be free before joining, because the thread's EndSignal locks it to finish.
  lock.unlock();
  if (!ended)
    koNotify::post(koNotify::Warn, "thread %u has not ended within %u ms; waiting for it", _threadID,
                   kDestructorWaitMs);
  // A thread cannot join itself, so when release runs on the started thread it detaches instead;
  // the thread's own reference keeps the state alive.
  if (pthread_equal(_state->thread, pthread_self()))
    pthread_detach(_state->thread);
  else
    pthread_join(_state->thread, nullptr);
  _state.reset();
  // getThreadID reads 0 again once the thread is let go.
  _threadID = 0;
}

bool koThread::create(ThreadProc procedure, void* argument, bool suspended) {
  if (isValid() || !procedure) return false;
  return start(procedure, argument, suspended);
}

bool koThread::create(koThreadHandler* handler, bool suspended) {
  if (isValid()) return false;
  // callThreadHandlerProc receives the handler as its argument; a null handler is accepted and the
  // thread ends with exit code 0.
  return start(&koThread::callThreadHandlerProc, handler, suspended);
}

bool koThread::start(ThreadProc procedure, void* argument, bool suspended) {
  release();  // a thread started earlier whose handle was closed
  // The counter starts at 0, so the handle is not readable until EndSignal writes to it.
  int handle = ::eventfd(0, EFD_CLOEXEC);
  if (handle < 0) {
    koNotify::post(koNotify::Error, "cannot start a thread: %s", std::strerror(errno));
    return false;
  }
  int doneFd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (doneFd < 0) {
    koNotify::post(koNotify::Error, "cannot start a thread: %s", std::strerror(errno));
    ::close(handle);
    return false;
  }
  auto state = std::make_shared<koThreadState>();
  state->procedure = procedure;
  state->argument = argument;
  state->released = !suspended;
  state->doneFd = doneFd;
  // The thread receives its own reference on the heap; threadEntry deletes this holder, or it is
  // deleted here when pthread_create fails.
  auto* handed = new std::shared_ptr<koThreadState>(state);
  int error = pthread_create(&state->thread, nullptr, threadEntry, handed);
  if (error != 0) {
    delete handed;
    ::close(doneFd);
    ::close(handle);
    koNotify::post(koNotify::Error, "cannot start a thread: %s", std::strerror(error));
    return false;
  }
  {
    std::unique_lock lock(state->mutex);
    // Waits even for a suspended thread, since the thread publishes before it waits to be
    // released.
    state->changed.wait(lock, [&] { return state->published; });
    _threadID = static_cast<unsigned>(state->tid);
  }
  _state = std::move(state);
  setHandle(handle);
  return true;
}

bool koThread::suspend() const { return false; }

// Returns true whenever a thread is held, even one that has already run or ended.
bool koThread::resume() const {
  if (!_state) return false;
  std::lock_guard lock(_state->mutex);
  _state->released = true;
  _state->changed.notify_all();
  return true;
}

bool koThread::terminate(unsigned exitCode) const {
  koNotify::post(koNotify::Warn, "thread %u: request to kill it with exit code %u refused", _threadID, exitCode);
  return false;
}

// The exit code is stored before pthread_exit, whose unwinding runs the thread's EndSignal and
// marks it ended.
void koThread::exit(unsigned exitCode) {
  if (koThreadState* state = tCurrent) {
    std::lock_guard lock(state->mutex);
    state->exitCode = exitCode;
  }
  pthread_exit(nullptr);
}

bool koThread::getExitCode(unsigned& code) const {
  if (!_state) return false;
  std::lock_guard lock(_state->mutex);
  // A cancelled thread reports 0 after it has ended, because exitCode is never set.
  code = _state->ended ? _state->exitCode : StillActive;
  return true;
}

bool koThread::setPriority(PriorityEnum priority) const {
  if (!_state) return false;
  // PriorityOther or an unknown value matches no step and gives false.
  for (const PriorityStep& step : kPrioritySteps) {
    if (step.priority != priority) continue;
    std::lock_guard lock(_state->mutex);
    // The kernel id of an ended thread may belong to another thread by now, so nothing is changed.
    if (_state->ended) return false;
    // For example, with a starting nice of 0, Highest asks for -10. Lowering nice usually needs
    // privilege, so setpriority may fail and return false.
    int nice = clampNice(_state->baseNice + step.niceOffset);
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(_state->tid), nice) == 0;
  }
  return false;
}

koThread::PriorityEnum koThread::getPriority() const {
  if (!_state) return PriorityOther;
  std::lock_guard lock(_state->mutex);
  if (_state->ended) return PriorityOther;
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(_state->tid));
  if (errno) return PriorityOther;
  // The first step in table order wins when clamping makes several steps equal. With a starting
  // nice of 15, a nice of 19 reads as BelowNormal, not Lowest or Idle.
  for (const PriorityStep& step : kPrioritySteps)
    if (clampNice(_state->baseNice + step.niceOffset) == nice) return step.priority;
  return PriorityOther;
}

unsigned koThread::callThreadHandlerProc(void* handler) {
  return handler ? static_cast<koThreadHandler*>(handler)->run() : 0;
}
