#include "InputSystem.h"

#include <mutex>

namespace {

std::mutex gMutex;  // guards both counters
int gUseCount = 0;
int gOpenings = 0;

}  // namespace

bool InputSystem::start(const std::string&) {
  const std::lock_guard lock(gMutex);
  // The polled pointer needs nothing process-wide beyond the count: each
  // device keeps its own display connection.
  if (gUseCount++ == 0) ++gOpenings;
  return true;
}

void InputSystem::release() {
  const std::lock_guard lock(gMutex);
  if (gUseCount > 0) --gUseCount;
}

bool InputSystem::get() {
  const std::lock_guard lock(gMutex);
  return gUseCount > 0;
}

int InputSystem::openings() {
  const std::lock_guard lock(gMutex);
  return gOpenings;
}
