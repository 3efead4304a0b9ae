// The end of a remote caller's freeze: it comes by itself once the limit ran
// out, never for the engine's own freeze or one thawed in time, the limit
// counted from the last remote freeze; a thaw that leaves the engine frozen
// is tried again.
#include "remote_freeze.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "netns_test.h"
#include "remote_call.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = 150ms;

// An engine as the watch sees it: its frozen state and the ends it made.
struct Engine {
  explicit Engine(std::chrono::milliseconds limit = kLimit)
      : watch(limit, [this] {
          watch.end([this] {
            ++ends;
            frozen = thawStaysFrozen.load();
            return thawStaysFrozen.load();
          });
        }) {}

  // freeze (on) as a caller of that kind makes it.
  void freeze(bool on, bool remote) {
    frozen = on;
    if (!remote) return watch.follow(on, on);
    engines::RemoteCallScope scope;
    watch.follow(on, on);
  }

  std::atomic<bool> frozen{false};
  std::atomic<bool> thawStaysFrozen{false};
  std::atomic<int> ends{0};
  engines::RemoteFreeze watch;
};

TEST(RemoteFreeze, ARemoteFreezeEndsByItselfOnceTheLimitRanOut) {
  Engine engine;
  const Clock::time_point frozen = Clock::now();
  engine.freeze(true, true);
  ASSERT_TRUE(eventually([&] { return engine.ends == 1; }));
  EXPECT_GE(Clock::now() - frozen, kLimit);
  EXPECT_FALSE(engine.frozen);
}

// Each kind armed at once; the last one, a remote freeze, ends: by then the
// others would have ended too.
TEST(RemoteFreeze, NoEndForTheEnginesOwnFreezeNorOneThawedInTime) {
  const struct {
    const char* name;
    bool remoteFreeze;
    bool thawed;
    bool remoteThaw;
  } cases[] = {
      {"the engine's own", false, false, false},
      {"thawed remotely", true, true, true},
      {"thawed by the engine", true, true, false},
  };
  std::vector<std::unique_ptr<Engine>> engines;
  for (const auto& c : cases) {
    engines.push_back(std::make_unique<Engine>());
    engines.back()->freeze(true, c.remoteFreeze);
    if (c.thawed) engines.back()->freeze(false, c.remoteThaw);
  }
  Engine control;
  control.freeze(true, true);
  ASSERT_TRUE(eventually([&] { return control.ends == 1; }));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(engines[i]->ends, 0) << cases[i].name;
}

// A remote freeze repeated (a copy of the first, or the next load) runs the
// limit from then on.
TEST(RemoteFreeze, TheLimitRunsFromTheLastRemoteFreeze) {
  constexpr auto kLong = 2s;
  Engine engine(kLong);
  engine.freeze(true, true);
  std::this_thread::sleep_for(400ms);  // a part of the limit passes
  const Clock::time_point again = Clock::now();
  engine.freeze(true, true);
  ASSERT_TRUE(eventually([&] { return engine.ends == 1; }));
  EXPECT_GE(Clock::now() - again, kLong);
}

// A thaw that leaves the engine frozen (its graph stayed busy) is tried
// again after another limit, until one ends the freeze.
TEST(RemoteFreeze, AThawThatLeavesTheEngineFrozenIsTriedAgain) {
  Engine engine;
  engine.thawStaysFrozen = true;
  engine.freeze(true, true);
  ASSERT_TRUE(eventually([&] { return engine.ends == 2; }));
  engine.thawStaysFrozen = false;
  EXPECT_TRUE(eventually([&] { return !engine.frozen; }));
}

// Stopped, the watch ends nothing; armed again, it runs again.
TEST(RemoteFreeze, StopEndsTheWatchAndALaterFreezeStartsItAgain) {
  Engine engine;
  engine.freeze(true, true);
  engine.watch.stop();
  Engine control;
  control.freeze(true, true);
  ASSERT_TRUE(eventually([&] { return control.ends == 1; }));
  EXPECT_EQ(engine.ends, 0);
  engine.freeze(true, true);
  EXPECT_TRUE(eventually([&] { return engine.ends == 1; }));
}

}  // namespace
