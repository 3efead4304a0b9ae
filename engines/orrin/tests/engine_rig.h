// The engine's test rig: the shared testing helpers, with an engine on the
// running test's own multicast group.
#pragma once

#include <gtest/gtest.h>

#include "NetnsTest.h"
#include "TestGroup.h"
#include "orrin_testing.h"

namespace orrintest {

class TestEngine : public Engine {
 public:
  TestEngine() : Engine(testGroup()) {}
};

}  // namespace orrintest
