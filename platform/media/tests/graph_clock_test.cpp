// The graph clock's time and its advise requests.
#include "graph_clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "com_ptr.h"

namespace platform::media {
namespace {

using namespace std::chrono_literals;

class GraphClockTest : public ::testing::Test {
 protected:
  // Creates a GraphClock and queries it for IReferenceClock into `clock`.
  void SetUp() override { ASSERT_EQ(com::newObject<GraphClock>(IID_IReferenceClock, clock.putVoid()), S_OK); }
  REFERENCE_TIME now() {
    REFERENCE_TIME t = 0;
    EXPECT_EQ(clock->GetTime(&t), S_OK);
    return t;
  }
  com::ComPtr<IReferenceClock> clock;
};

// Times are in 100 ns units, so a 2 ms sleep must advance the clock by at least 20,000.
TEST_F(GraphClockTest, TimeIsMonotonicIn100nsUnits) {
  const REFERENCE_TIME a = now();
  std::this_thread::sleep_for(2ms);
  const REFERENCE_TIME b = now();
  EXPECT_GE(b - a, 20'000);
}

// A base of now() plus 20,000 units is due in 2 ms. The event fires once, and a fired request is
// gone, so Unadvise answers S_FALSE.
TEST_F(GraphClockTest, AdviseTimeSignalsOnceWhenDue) {
  ClockEvent event;
  DWORD_PTR cookie = 0;
  ASSERT_EQ(clock->AdviseTime(now(), 20'000, &event, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_TRUE(event.wait(10s));
  EXPECT_FALSE(event.wait(20ms));
  EXPECT_EQ(clock->Unadvise(cookie), S_FALSE);  // already fired
}

// A 10,000-unit (1 ms) period keeps signalling. After Unadvise and reset, nothing arrives within
// 20 ms.
TEST_F(GraphClockTest, AdvisePeriodicSignalsUntilUnadvised) {
  ClockEvent event;
  DWORD_PTR cookie = 0;
  ASSERT_EQ(clock->AdvisePeriodic(now(), 10'000, &event, &cookie), S_OK);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(event.wait(10s));
  EXPECT_EQ(clock->Unadvise(cookie), S_OK);
  event.reset();
  EXPECT_FALSE(event.wait(20ms));
}

// A null event gives E_POINTER. A zero period, or a base time of 0 with no offset, gives
// E_INVALIDARG.
TEST_F(GraphClockTest, AdviseRefusesBadArguments) {
  ClockEvent event;
  DWORD_PTR cookie = 0;
  EXPECT_EQ(clock->AdviseTime(now(), 0, nullptr, &cookie), E_POINTER);
  EXPECT_EQ(clock->AdvisePeriodic(now(), 0, &event, &cookie), E_INVALIDARG);
  EXPECT_EQ(clock->AdviseTime(0, 0, &event, &cookie), E_INVALIDARG);
}

}  // namespace
}  // namespace platform::media
