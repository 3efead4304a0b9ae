// The fixture of the engine's socket tests: the running test's own group, a
// scripted sender on it and, once started, a receiver engine listening.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "netns_test.h"
#include "pellam_testing.h"
#include "test_group.h"

namespace pellamtest {

class ReceiverRig : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(registerModules());
    group = testGroup();
    sender = std::make_unique<ScriptedSender>(group);
  }

  void startEngine(std::uint32_t statusLifetimeMs = 3000, HWND owner = 0) {
    engine = std::make_unique<Engine>(testOptions(group, statusLifetimeMs), owner);
    ASSERT_TRUE(engine->started());
  }

  // Announces the record and waits for the picture of that size.
  void show(const Heralda& record, int width, int height) {
    sender->announce(record);
    ASSERT_FALSE(waitForPicture(**engine, width, height).empty()) << "focus display " << record.focusDisplay;
  }

  Pellam& receiver() const { return **engine; }

  koString group;
  std::unique_ptr<ScriptedSender> sender;
  std::unique_ptr<Engine> engine;
};

}  // namespace pellamtest
