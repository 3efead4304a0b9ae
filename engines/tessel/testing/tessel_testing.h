// What the engine's tests and benchmark share besides the scripted sender:
// this build's plug-in modules registered in a temporary settings store of
// the program's own, waiting for a condition, and a step run with a bound.
#pragma once

#include <chrono>
#include <functional>

namespace tesseltest {

// Points the process at a temporary settings store (kept until it ends) with
// every plug-in module of the build registered (a copy of the build's test
// store), once; false when that failed. Call it before anything reads the store.
bool registerModules();

// Polls the condition until it holds or the limit passes.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

// Runs `step` on a thread of its own: true when it ended within `limit`.
// Else `late` runs (it lets go what the step may wait for) and a step still
// running 30 s later ends the test program, so that a deadlock fails instead
// of hanging the suite.
bool endsWithin(std::chrono::milliseconds limit, const std::function<void()>& step,
                const std::function<void()>& late = {});

}  // namespace tesseltest
