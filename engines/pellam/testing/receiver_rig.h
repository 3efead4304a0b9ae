// The fixture of the engine's socket tests: the running test's own group and
// settings store, a scripted sender on the group and, once started, a
// receiver engine listening.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "netns_test.h"
#include "pellam_testing.h"
#include "temporary_registry.h"
#include "test_group.h"

namespace pellamtest {

class ReceiverRig : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    // What an earlier test's engine saved at its stop would reach this one's.
    ASSERT_TRUE(store.copyStore(VZ_PELLAM_TEST_STORE));
    group = testGroup();
    sender = std::make_unique<ScriptedSender>(group);
  }

  void startEngine(std::uint32_t statusLifetimeMs = 3000, HWND owner = 0,
                   std::chrono::milliseconds remoteFreezeLimit = engines::kRemoteFreezeLimit) {
    PellamOptions options = testOptions(group, statusLifetimeMs);
    options.remoteFreezeLimit = remoteFreezeLimit;
    engine = std::make_unique<Engine>(options, owner);
    ASSERT_TRUE(engine->started());
  }

  // Announces the record and waits for the picture of that size.
  // Then waits until the receiver is quiet: its pointer streams settle a
  // little after the picture, and making their receivers pauses the timer.
  void show(const Heralda& record, int width, int height) {
    sender->announce(record);
    ASSERT_FALSE(waitForPicture(**engine, width, height).empty()) << "focus display " << record.focusDisplay;
    settle();
  }

  // Waits (at most 5 s) until no event was raised and no build made for 400 ms.
  void settle() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    auto seen = std::make_pair(engine->events().events().size(), (*engine)->getNumBuilds());
    Clock::time_point quietSince = Clock::now();
    while (Clock::now() < end && Clock::now() - quietSince < std::chrono::milliseconds(400)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto now = std::make_pair(engine->events().events().size(), (*engine)->getNumBuilds());
      if (now != seen) seen = now, quietSince = Clock::now();
    }
  }

  Pellam& receiver() const { return **engine; }

  TemporaryRegistry store;
  koString group;
  std::unique_ptr<ScriptedSender> sender;
  std::unique_ptr<Engine> engine;
};

}  // namespace pellamtest
