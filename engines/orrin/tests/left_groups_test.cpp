// The groups a sender left, by table: which are told in a round, for how
// long, and none where the sender stands again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "left_groups.h"

using namespace orrin;
using namespace std::chrono_literals;

namespace {

using Clock = LeftGroups::Clock;

// One move of the sender from one group to another, at an offset from the test's start.
struct Move {
  const char* from;
  const char* to;
  std::chrono::milliseconds at;  // after the start
};

// Converts to std::string so EXPECT_EQ can compare the result with the expected texts and print
// them.
std::vector<std::string> texts(const std::vector<koString>& groups) {
  std::vector<std::string> out;
  for (const koString& g : groups) out.emplace_back(g.c_str());
  return out;
}

TEST(LeftGroups, RoundsAfterMoves) {
  // The cases expect a left group to be told from one interval after leaving until just before the
  // span ends. Moving back removes it, leaving again restarts its span, a move to the same group
  // tells nothing, and at most eight groups are kept, dropping the oldest.
  const std::chrono::milliseconds span = LeftGroups::kSpan;
  const std::chrono::milliseconds step = LeftGroups::kInterval;
  const struct {
    const char* what;
    std::vector<Move> moves;
    std::chrono::milliseconds round;  // when the round is asked for, after the start
    std::vector<std::string> told;
  } cases[] = {
      {"a group left is told after the interval", {{"A", "B", 0ms}}, step, {"A"}},
      {"not before the round is due", {{"A", "B", 0ms}}, step - 1ms, {}},
      {"still near the span's end", {{"A", "B", 0ms}}, span - 1ms, {"A"}},
      {"no more once the span ended", {{"A", "B", 0ms}}, span, {}},
      {"each group left, oldest first", {{"A", "B", 0ms}, {"B", "C", 1s}}, 2s, {"A", "B"}},
      {"a group moved back to is told no more", {{"A", "B", 0ms}, {"B", "A", 1s}}, 2s, {"B"}},
      {"a group left again starts its span anew", {{"A", "B", 0ms}, {"B", "A", 1s}, {"A", "B", 2s}}, span + 1s,
       {"A"}},
      {"a move to the group it stands on tells nothing", {{"A", "A", 0ms}}, step, {}},
      {"nine groups left: the first gives way",
       {{"G1", "G2", 0ms}, {"G2", "G3", 0ms}, {"G3", "G4", 0ms}, {"G4", "G5", 0ms}, {"G5", "G6", 0ms},
        {"G6", "G7", 0ms}, {"G7", "G8", 0ms}, {"G8", "G9", 0ms}, {"G9", "G10", 0ms}},
       step,
       {"G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The clock's epoch serves as the start; every time is an offset from it, so no real time
    // passes.
    const Clock::time_point start{};
    LeftGroups left;
    for (const Move& m : c.moves) left.moved(m.from, m.to, start + m.at);
    EXPECT_EQ(texts(left.round(start + c.round)), c.told);
  }
}

// Rounds come an interval apart, and the list empties once every span ended.
TEST(LeftGroups, RoundsComeAnIntervalApartUntilTheSpanEnds) {
  const Clock::time_point start{};
  LeftGroups left;
  left.moved("A", "B", start);
  Clock::time_point now = left.nextRound();
  int rounds = 0;
  // The cap of 1000 ends the loop if the list never empties.
  while (!left.empty() && rounds < 1000) {
    // One millisecond before a round is due, asking gives nothing.
    EXPECT_TRUE(left.round(now - 1ms).empty()) << "round " << rounds << " came early";
    if (!left.round(now).empty()) ++rounds;
    EXPECT_EQ(left.nextRound(), now + LeftGroups::kInterval);
    now = left.nextRound();
  }
  EXPECT_TRUE(left.empty());
  // Rounds are told from one interval up to, but not at, the span: if the span were ten intervals,
  // rounds come at one through nine intervals, nine in all.
  EXPECT_EQ(rounds, LeftGroups::kSpan / LeftGroups::kInterval - 1);
}

}  // namespace
