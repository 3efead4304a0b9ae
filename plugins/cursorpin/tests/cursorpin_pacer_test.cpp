/*
 * Tests CursorpinPacer on a clock that moves only when the pacer sleeps, so every send time is
 * exact. Each sample the pacer writes is parsed by a PointerRecord receiver, as a downstream
 * reader would. Paused, the pacer sends a full sample each period. Running, it sends deltas and a
 * full sample every kFullInterval.
 */
#include "cursorpin_pacer.h"

#include <gtest/gtest.h>

#include "cursorpin_sampler.h"
#include "fake_mice.h"
#include "test_sampler.h"

using platform::input::MouseState;

namespace {

// A pacer on a clock that only the pacer's own sleeps move.
class PacerTest : public ::testing::Test {
 protected:
  struct Sent {
    bool full;
    std::uint32_t length;
    std::uint32_t at;
  };
  // Returns whether the sample was full, its length, and the clock after it was sent.
  Sent next() {
    std::uint8_t buffer[PointerRecord::kFullSampleMaxSize];
    std::uint32_t n = 0;
    const bool full = pacer.next(buffer, &n);
    EXPECT_TRUE(receiver.parse(buffer, n));
    return {full, n, now};
  }

  FakeMice mice{1};
  TestSampler sampler;
  // The clock starts at 1000, so each later time is 1000 plus the sleeps.
  std::uint32_t now = 1000;
  int sleeps = 0;
  CursorpinPacer pacer{sampler, [this] { return now; }, [this](std::uint32_t ms) {
                         now += ms;
                         ++sleeps;
                       }};
  PointerRecord receiver;
};

TEST_F(PacerTest, PausedSendsFullSamplesPacedByThePeriod) {
  pacer.start();
  EXPECT_TRUE(next().full);
  EXPECT_EQ(sleeps, 0);  // the first at once
  const Sent second = next();
  EXPECT_TRUE(second.full);
  // 1000 plus the default period of 30.
  EXPECT_EQ(second.at, 1030u);  // one period later
}

TEST_F(PacerTest, RunningSendsChangesAndAFullSampleEvery2000ms) {
  sampler.setOutputMinimumPeriod(100);
  sampler.setRunning(true);
  pacer.start();
  const Sent first = next();  // the first sampling finds the whole state new
  EXPECT_FALSE(first.full);
  // 1000 plus the 100 ms period.
  EXPECT_EQ(first.at, 1100u);
  const Sent idle = next();  // nothing moves: the full sample when 2000 ms are up
  EXPECT_TRUE(idle.full);
  // 1000 plus 2000, counted from the start; no change came in between.
  EXPECT_EQ(idle.at, 3000u);
  EXPECT_EQ(idle.length, PointerRecord::kFullSampleMinSize);

  mice.made.at(0)->push({MouseState{512, 384, 0, 0}});
  const Sent moved = next();
  EXPECT_FALSE(moved.full);
  // 3000 plus one 100 ms period.
  EXPECT_EQ(moved.at, 3100u);
  EXPECT_EQ(moved.length, 16u);
  std::uint16_t x = 0, y = 0;
  receiver.getPosition(&x, &y);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
}

TEST_F(PacerTest, ALateReceiverIsCompleteWithinTwoSeconds) {
  sampler.setOutputMinimumPeriod(50);
  sampler.setRunning(true);
  const std::uint8_t user[3] = {1, 2, 3};
  sampler.setUserData(user, 3);
  pacer.start();
  mice.made.at(0)->push({MouseState{100, 200, 1, 0}});
  next();  // the deltas that carried the state went to nobody
  receiver.parse(nullptr, 0);
  PointerRecord late;
  // The late receiver joins at the current clock and starts with nothing.
  std::uint32_t joined = now, completeAt = 0;
  // Takes up to 100 samples and stops at the first full one.
  for (int i = 0; i < 100 && completeAt == 0; ++i) {
    std::uint8_t buffer[PointerRecord::kFullSampleMaxSize];
    std::uint32_t n = 0;
    if (pacer.next(buffer, &n)) completeAt = now;
    late.parse(buffer, n);
  }
  ASSERT_NE(completeAt, 0u);
  // The full sample, and with it the whole state, arrives within kFullInterval of joining.
  EXPECT_LE(completeAt - joined, CursorpinPacer::kFullInterval);
  std::uint16_t x = 0, y = 0;
  late.getPosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(late.getButtons(), 1);
  EXPECT_EQ(late.getUserDataLength(), 3u);
}

TEST_F(PacerTest, StoppingEndsTheWaitWithAFullSample) {
  sampler.setRunning(true);
  pacer.start();
  next();
  // Another thread stops the filter while the pin waits.
  CursorpinPacer stopping{sampler, [this] { return now; }, [this](std::uint32_t ms) {
                            now += ms;
                            sampler.setRunning(false);
                          }};
  stopping.start();
  std::uint8_t buffer[PointerRecord::kFullSampleMaxSize];
  std::uint32_t n = 0;
  // Once stopped, the wait ends with a full sample instead of another delta.
  EXPECT_TRUE(stopping.next(buffer, &n));
}

}  // namespace
