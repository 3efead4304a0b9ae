// The engine's stop while another thread changes the graph's state for
// longer than an entrant waits for it (a busy machine): the stop waits for
// that change to end, and the thread that comes back from it still finds
// its graph.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "engine_rig.h"
#include "graph_state_gate.h"

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

// A setter on another thread rebuilds the graph; its graph stop or start
// outlasts the wait of the host's shutdown, which must not begin its own
// graph stop, tear down or let the graph go meanwhile. (Before, the shutdown
// went on after that wait, and the setter came back to a gone graph.)
TEST(OrrinStop, WaitsForAnotherThreadsGraphChange) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const struct {
    const char* name;
    bool holdRun;
  } cases[] = {{"graph stop held", false}, {"graph start held", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enginetest::GraphStateGate gate(c.holdRun);
    TestEngine engine;
    ASSERT_TRUE(engine.start());
    engine->setGraphStateHook([&gate](bool run) { gate.enter(run); });
    const bool visible = engine->getFocusFrameVisible();
    auto setter = std::async(std::launch::async, [&] { engine->setFocusFrameVisible(!visible); });
    ASSERT_TRUE(gate.waitHeld());

    auto shutdown = std::async(std::launch::async, [&] { return engine->shutdown(); });
    EXPECT_EQ(gate.meanwhile(enginetest::kPastGraphWait), 0) << "the shutdown changed the graph meanwhile";
    gate.release();
    setter.get();
    EXPECT_TRUE(shutdown.get());
    EXPECT_EQ(engine->getFocusFrameVisible(), !visible);
    EXPECT_FALSE(engine->isGraphRunning());
    // Later setters leave the gone graph alone.
    engine->setFocusFrameVisible(visible);
    engine->setFocusDisplay(flat::FocusDisplayBulgelens);
    engine->setStart(false);
    engine->computeVideoWindow();
  }
}

}  // namespace
