// The engine's test rig: the shared testing helpers, with an engine on the
// running test's own multicast group.
#pragma once

#include <gtest/gtest.h>

#include "netns_test.h"
#include "test_group.h"
#include "orrin_testing.h"

namespace orrintest {

class TestEngine : public Engine {
 public:
  explicit TestEngine(std::chrono::milliseconds remoteFreezeLimit = engines::kRemoteFreezeLimit)
      : Engine(testGroup(), remoteFreezeLimit) {}
};

}  // namespace orrintest
