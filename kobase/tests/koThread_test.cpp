/*
 * Tests koThread and koCriticalSection through their public calls. A Worker loop is started,
 * started suspended, stopped by a shared atomic flag and waited on, with exit codes and priority
 * checked along the way. Other cases cover a handler object run as the thread body, a thread that
 * ends itself early, and destruction that waits for a running thread. One case checks a start that
 * fails because the process has no file descriptor left, run in a child process through a death
 * test. The lock cases check re-entry from one thread and exclusion from another, both through
 * enter/leave and through std's guards.
 */
#include "koCriticalSection.h"
#include "koObjectPtr.h"
#include "koThread.h"
#include "koThreadHandler.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The owners' pattern: a loop that runs while the run flag is set.
struct Worker {
  std::atomic<bool> running{true};
  std::atomic<int> passes{0};

  // Thread body: counts a pass about every millisecond until running is cleared, then returns 42
  // so the tests can tell a normal return from other exit codes.
  static unsigned proc(void* self) {
    auto* worker = static_cast<Worker*>(self);
    while (worker->running) {
      ++worker->passes;
      std::this_thread::sleep_for(1ms);
    }
    return 42;
  }
};

TEST(koThreadTest, StopByRunFlag) {
  Worker worker;
  auto* thread = new koThread(&Worker::proc, &worker, false);
  ASSERT_TRUE(thread->isValid());
  EXPECT_NE(thread->getThreadID(), 0u);
  EXPECT_FALSE(thread->create(&Worker::proc, &worker, false));  // one thread per object
  // A zero timeout only polls; the loop is still running, so the wait reports not finished.
  EXPECT_FALSE(thread->waitFor(0));
  unsigned code = 0;
  EXPECT_TRUE(thread->getExitCode(code));
  EXPECT_EQ(code, koThread::StillActive);
  EXPECT_TRUE(thread->setPriority(koThread::PriorityNormal));
  EXPECT_EQ(thread->getPriority(), koThread::PriorityNormal);
  // Values 0 and 7 are both rejected and leave the priority as it was, which the next check
  // confirms.
  EXPECT_FALSE(thread->setPriority(static_cast<koThread::PriorityEnum>(0)));
  EXPECT_FALSE(thread->setPriority(static_cast<koThread::PriorityEnum>(7)));
  EXPECT_EQ(thread->getPriority(), koThread::PriorityNormal);
  EXPECT_FALSE(thread->terminate(1));  // never killed
  // Clearing the flag is the only way this thread ends, since terminate was refused above.
  worker.running = false;
  EXPECT_TRUE(thread->waitFor(koThreadHandle::Infinite));
  EXPECT_TRUE(thread->getExitCode(code));
  EXPECT_EQ(code, 42u);
  thread->close();  // a closed handle frees the object for another thread
  worker.running = true;
  ASSERT_TRUE(thread->create(&Worker::proc, &worker, false));
  worker.running = false;
  EXPECT_TRUE(thread->waitFor(koThreadHandle::Infinite));
  delete thread;
}

TEST(koThreadTest, SuspendedStartRunsAfterResume) {
  Worker worker;
  koThread thread(&Worker::proc, &worker, true);
  // 20ms is long enough that a thread running despite the suspended start would already have
  // counted passes.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(worker.passes, 0);
  EXPECT_TRUE(thread.resume());
  while (worker.passes == 0) std::this_thread::sleep_for(1ms);
  worker.running = false;
  EXPECT_TRUE(thread.waitFor(koThreadHandle::Infinite));
}

TEST(koThreadTest, NeverResumedThreadIsLetGo) {
  Worker worker;
  { koThread thread(&Worker::proc, &worker, true); }
  // The thread object was destroyed while still suspended, and proc never ran, so passes is still
  // 0.
  EXPECT_EQ(worker.passes, 0);
}

TEST(koThreadTest, ExitEndsTheCallingThread) {
  koThread thread(
      [](void*) -> unsigned {
        // exit ends the thread at once with code 7, so the return 1 below is never reached.
        koThread::exit(7);
        return 1;
      },
      nullptr, false);
  ASSERT_TRUE(thread.waitFor(koThreadHandle::Infinite));
  unsigned code = 0;
  EXPECT_TRUE(thread.getExitCode(code));
  EXPECT_EQ(code, 7u);
}

class Handler : public koThreadHandler {
  KO_CLASS_INFO(Handler, koThreadHandler)
  unsigned run() override { return 5; }
};

TEST(koThreadTest, RunsAHandler) {
  koObjectPtr<Handler> handler(new Handler);
  koThread thread(handler.get(), false);
  ASSERT_TRUE(thread.waitFor(koThreadHandle::Infinite));
  unsigned code = 0;
  EXPECT_TRUE(thread.getExitCode(code));
  EXPECT_EQ(code, 5u);
  EXPECT_TRUE(handler->isDerivedFrom(koThreadHandler::getStaticClassType()));
  // Given no handler, callThreadHandlerProc returns 0 rather than running anything.
  EXPECT_EQ(koThread::callThreadHandlerProc(nullptr), 0u);
}

TEST(koThreadTest, DestructorWaitsForALateThreadInsteadOfKillingIt) {
  std::atomic<bool> finished{false};
  {
    koThread thread(
        [](void* flag) -> unsigned {
          // Sleeps past the end of the enclosing scope so the destructor finds the thread still
          // running; finished is true after the block only if the destructor waited.
          std::this_thread::sleep_for(1200ms);
          static_cast<std::atomic<bool>*>(flag)->store(true);
          return 0;
        },
        &finished, false);
  }
  EXPECT_TRUE(finished);
}

// With no descriptor left for the thread's handle, the start fails and the
// object holds nothing.
void startWithoutDescriptors() {
  {
    // The same calls once with descriptors to spare, so that the sanitizers'
    // checks have seen these types before descriptors run out.
    Worker worker;
    // Cleared before the start, so proc sees the flag down on its first check and returns at once.
    worker.running = false;
    koThread thread(&Worker::proc, &worker, false);
    if (!thread.isValid() || thread.getThreadID() == 0 || !thread.waitFor(koThreadHandle::Infinite)) std::_Exit(2);
  }
  // open returns the lowest free descriptor. Closing it and capping RLIMIT_NOFILE at that number
  // leaves no descriptor for the thread's handle: if 5 is lowest free, 0 to 4 are in use and the
  // limit 5 allows no more.
  int lowest = open("/dev/null", O_RDONLY);
  close(lowest);
  rlimit limit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
  setrlimit(RLIMIT_NOFILE, &limit);
  Worker worker;
  koThread thread(&Worker::proc, &worker, false);
  bool reported = !thread.isValid() && thread.getThreadID() == 0 && !thread.waitFor(0);
  // The exit code carries the result to EXPECT_EXIT: 0 when the failure was reported, 1 otherwise.
  std::_Exit(reported ? 0 : 1);
}

TEST(koThreadTest, StartFailureIsReported) {
  // Runs in a child process, so the lowered descriptor limit does not reach the other tests.
  EXPECT_EXIT(startWithoutDescriptors(), ::testing::ExitedWithCode(0), "");
}

TEST(koCriticalSectionTest, ReentrantAndExclusive) {
  koCriticalSection lock;
  int shared = 0;
  auto work = [&] {
    for (int i = 0; i < 2000; ++i) {
      lock.enter();
      // Each pass enters twice before leaving twice; with two threads of 2000 passes, the total is
      // 4000 only if re-entry works and no two increments interleave.
      lock.enter();
      ++shared;
      lock.leave();
      lock.leave();
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(shared, 4000);
}

// std's guards hold it through the standard names, as deep as enter does:
// another thread cannot take it until the last guard is gone.
TEST(koCriticalSectionTest, StandardGuardsHoldIt) {
  const koCriticalSection lock;
  auto otherTakes = [&] {
    bool taken = false;
    std::thread([&] {
      // try_lock from a fresh thread fails while any guard in the test thread still holds the
      // lock.
      taken = lock.try_lock();
      if (taken) lock.unlock();
    }).join();
    return taken;
  };
  {
    std::lock_guard outer(lock);
    {
      std::unique_lock inner(lock);
      EXPECT_FALSE(otherTakes());
      // After inner gives up its hold, outer still holds one level, so the other thread must still
      // fail.
      inner.unlock();
    }
    EXPECT_FALSE(otherTakes());
  }
  EXPECT_TRUE(otherTakes());
}

}  // namespace
