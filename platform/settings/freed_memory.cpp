/*
 * Holds the handler in one atomic pointer, and releaseFreedMemory calls whatever was stored last,
 * or nothing when that is null.
 */
#include "freed_memory.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<FreedMemoryHandler> gHandler{nullptr};

}  // namespace

void setFreedMemoryHandler(FreedMemoryHandler handler) { gHandler.store(handler); }

void releaseFreedMemory() {
  if (const FreedMemoryHandler handler = gHandler.load()) handler();
}

}  // namespace platform
