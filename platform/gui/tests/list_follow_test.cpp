// An engine's list followed turn by turn: a standing list costs its count
// and a few entries a turn, every entry of a short one coming round within
// three turns; a change of any kind shows the engine's list within them; a
// lost reply leaves the entries as they were and the next turn reads the
// list whole; a forgotten list is read whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "list_follow.h"

namespace {

using platform::gui::ListFollow;
using Read = ListFollow::Read;

// The engine's list as a reader asks it, with the calls asked and a call
// that goes unanswered (the n-th from now, -1 none).
struct FakeList {
  explicit FakeList(QStringList entries) : listed(std::move(entries)) {}

  QStringList listed;
  std::vector<std::string> calls;
  int loseAfter = -1;
  bool lost = false;

  ListFollow::Reader reader() {
    return {[this] {
              call("count");
              return static_cast<int>(listed.size());
            },
            [this](int i) {
              call("entry " + std::to_string(i));
              return i < listed.size() ? listed[i] : QString();
            },
            [this] { return lost; }};
  }
  void call(std::string name) {
    calls.push_back(std::move(name));
    lost = loseAfter-- == 0;
  }
};

QStringList numbered(int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << QString("10.0.0.%1").arg(i + 1);
  return list;
}

// A list that stands: each turn asks the count and at most the most per
// turn, and every entry is asked within three turns while the list holds
// up to three times that; the whole list is never read again.
TEST(ListFollow, AStandingListCostsItsCountAndAFewEntriesATurn) {
  for (int size = 0; size <= 9; ++size) {
    SCOPED_TRACE(size);
    FakeList engine(numbered(size));
    ListFollow follow{2};
    ASSERT_EQ(follow.readWhole(engine.reader()), size > 0 ? Read::Changed : Read::Same);
    std::vector<bool> asked(static_cast<std::size_t>(size));
    for (int turn = 0; turn < ListFollow::kTurnsToCover; ++turn) {
      engine.calls.clear();
      EXPECT_EQ(follow.turn(engine.reader()), Read::Same);
      ASSERT_FALSE(engine.calls.empty());
      EXPECT_EQ(engine.calls.front(), "count");
      EXPECT_LE(engine.calls.size(), 3u);
      for (std::size_t c = 1; c < engine.calls.size(); ++c) asked[std::stoul(engine.calls[c].substr(6))] = true;
    }
    if (size <= 2 * ListFollow::kTurnsToCover) {
      EXPECT_EQ(std::count(asked.begin(), asked.end(), false), 0);
    }
  }
}

// However the engine's list changed, its entries show within three turns
// (a change of the count at the first); a reply lost however often asked
// leaves them as they were, and a turn after one lost in a whole reading
// reads the list whole again. The
// entries of an engine of this process (kWhole) are asked every turn.
TEST(ListFollow, EveryChangeShowsWithinThreeTurns) {
  const struct {
    const char* name;
    int mostPerTurn;
    QStringList before;
    QStringList after;
    int loseAfter;  // calls of the first turn answered before one is lost
  } cases[] = {
      {"added", 2, {".1", ".2"}, {".1", ".2", ".3"}, -1},
      {"removed", 2, {".1", ".2", ".3"}, {".1", ".3"}, -1},
      {"replaced at its index", 2, {".1", ".2", ".3", ".4", ".5", ".6"}, {".1", ".2", ".3", ".4", ".5", ".9"}, -1},
      {"all replaced", 2, {".1", ".2", ".3", ".4"}, {".5", ".6", ".7", ".8"}, -1},
      {"emptied", 2, {".1"}, {}, -1},
      {"count lost", 2, {".1", ".2"}, {".1", ".7"}, 0},
      {"entry lost", 2, {".1", ".2", ".3"}, {".1", ".7", ".3"}, 1},
      {"lost in the whole reading", 2, {".1", ".2"}, {".1", ".2", ".3"}, 2},
      {"whole every turn", ListFollow::kWhole, {".1", ".2", ".3", ".4", ".5", ".6", ".7"},
       {".1", ".2", ".3", ".4", ".5", ".6", ".9"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeList engine(c.before);
    ListFollow follow{c.mostPerTurn};
    follow.readWhole(engine.reader());
    engine.listed = c.after;
    engine.loseAfter = c.loseAfter;
    int turns = 0;
    Read read = Read::Same;
    for (; turns < ListFollow::kTurnsToCover && read != Read::Changed; ++turns) {
      read = follow.turn(engine.reader());
      if (read == Read::Unanswered) {
        EXPECT_EQ(follow.entries(), c.before);
      }
    }
    EXPECT_EQ(read, Read::Changed);
    EXPECT_EQ(follow.entries(), c.after);
    EXPECT_TRUE(follow.whole());
    if (c.mostPerTurn == ListFollow::kWhole) {
      EXPECT_EQ(turns, 1);
    }
  }
}

TEST(ListFollow, AForgottenListIsReadWhole) {
  FakeList engine({".1", ".2"});
  ListFollow follow{1};
  follow.readWhole(engine.reader());
  follow.forget();
  EXPECT_TRUE(follow.entries().isEmpty());
  EXPECT_FALSE(follow.whole());
  engine.calls.clear();
  EXPECT_EQ(follow.turn(engine.reader()), Read::Changed);
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"count", "entry 0", "entry 1"}));
  EXPECT_EQ(follow.entries(), (QStringList{".1", ".2"}));
}

}  // namespace
