/*
 * Tests for zeThread. They check that a started procedure runs and its return value becomes the
 * exit code, that a second create is refused, that a wait times out while the procedure runs, and
 * that an empty handle does not wait.
 */
#include "zethread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

unsigned long setFlag(void* arg) {
  static_cast<std::atomic<bool>*>(arg)->store(true);
  // The value 7 is what getExitCode must report once the thread ends.
  return 7;
}

unsigned long waitForRelease(void* arg) {
  auto* release = static_cast<std::atomic<bool>*>(arg);
  while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 0;
}

TEST(ZeThread, RunsAndReportsItsEnd) {
  std::atomic<bool> ran{false};
  zeThread t(&setFlag, &ran);
  ASSERT_TRUE(t.isValid());
  EXPECT_TRUE(t.waitFor(5000));
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(t.getExitCode(), 7u);
  // create refuses while the object still holds a thread.
  EXPECT_FALSE(t.create(&setFlag, &ran));  // already holds a thread
}

TEST(ZeThread, WaitTimesOutWhileRunningAndDestructorNeverKills) {
  std::atomic<bool> release{false};
  auto t = std::make_unique<zeThread>(&waitForRelease, &release);
  EXPECT_FALSE(t->waitFor(20));
  std::thread releaser([&] {
    // The release comes after 1200 ms, longer than the destructor's one-second wait, so the
    // destructor must go on waiting past its warning instead of giving up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    release = true;
  });
  t.reset();  // waits past its second until the procedure returns
  EXPECT_TRUE(release.load());
  releaser.join();
}

TEST(ZeThread, EmptyHandleDoesNotWait) {
  zeThread t;
  EXPECT_FALSE(t.isValid());
  EXPECT_FALSE(t.waitFor(0));
}

}  // namespace
