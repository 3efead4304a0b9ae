// A tick's walk over a list within its time: a turn asks from where the
// last one stopped, the first entry always and further ones only within
// its time; an entry that ends the turn (unanswered) comes first in the
// next; the walk wraps round and follows a list that became shorter.
#include <gtest/gtest.h>

#include <vector>

#include "tick_walk.h"

namespace {

using platform::gui::TickWalk;

// One turn over `count` entries begun now; the entries asked. `stopAt`
// answers false.
std::vector<int> turn(TickWalk& walk, int count, int stopAt = -1) {
  std::vector<int> asked;
  walk.turn(count, TickWalk::Clock::now(), [&](int i) {
    asked.push_back(i);
    return i != stopAt;
  });
  return asked;
}

TEST(TickWalk, ATurnPastItsTimeAsksOneEntryAndTheNextTurnTheNext) {
  TickWalk walk{TickWalk::Clock::duration::zero()};  // past its time from the start
  std::vector<int> asked;
  for (int t = 0; t < 5; ++t) {
    const std::vector<int> one = turn(walk, 3);
    ASSERT_EQ(one.size(), 1u) << t;
    asked.push_back(one[0]);
  }
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST(TickWalk, TurnsWithinTheirTimeAskEveryEntryOnceFromWhereTheLastStopped) {
  TickWalk walk{TickWalk::kWhole};
  const struct {
    int count;
    int stopAt;
    std::vector<int> asked;
  } turns[] = {
      {4, -1, {0, 1, 2, 3}},
      {4, 2, {0, 1, 2}},     // unanswered at 2: the next turn starts there
      {4, -1, {2, 3, 0, 1}},
      {4, -1, {2, 3, 0, 1}},  // all asked: where the last one started
      {4, 3, {2, 3}},
      {2, -1, {1, 0}},  // the list became shorter: 3 wraps to 1
      {0, -1, {}},
      {3, -1, {1, 2, 0}},
  };
  for (std::size_t t = 0; t < std::size(turns); ++t)
    EXPECT_EQ(turn(walk, turns[t].count, turns[t].stopAt), turns[t].asked) << t;
}

}  // namespace
