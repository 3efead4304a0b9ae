// What the engine's tests and benchmark share besides the scripted sender:
// this build's plug-in modules registered in a temporary settings store of
// the program's own, and waiting for a condition.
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

}  // namespace tesseltest
