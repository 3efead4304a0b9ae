// What the engine's tests and benchmark share besides the scripted sender:
// this build's plug-in modules registered in the test program's temporary
// settings store, and waiting for a condition.
#pragma once

#include <chrono>
#include <functional>

namespace tesseltest {

// Registers every plug-in module of the build once per process (in a process
// of its own); false when that failed.
bool registerModules();

// Polls the condition until it holds or the limit passes.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

}  // namespace tesseltest
