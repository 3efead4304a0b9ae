// An engine object started for one test, with its events recorded and
// scripted senders on groups of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Tessel.h"
#include "event_log.h"
#include "koRegistry.h"
#include "netns_test.h"
#include "rebuild_gate.h"
#include "stream_sender.h"
#include "test_group.h"
#include "tessel_testing.h"

namespace tesseltest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(registerModules());
    engine = newEngine();
    // Each test starts with windows at their own size.
    koRegistry registry;
    ASSERT_TRUE(registry.createKey("1.1.1.1", koRegistry::CurrentUser));
    registry.writeString("MultiReceiver", "VideoWindowMinimize", "False");
    registry.closeKey();
    ASSERT_TRUE(engine->initialize());
    engine->setUICallbackFunction(&EventLog::callback, &log);
  }
  void TearDown() override {
    if (engine) engine->shutdown();
    engine = nullptr;
    senders.clear();
  }
  virtual Tessel* newEngine() { return new Tessel; }

  // The test's n-th group.
  static koString group(int n) { return testGroup(n); }
  void add(int n) { ASSERT_TRUE(engine->addMediaReceiver(group(n))); }
  // Starts a sender of the clock on group n.
  StreamSender& send(int n, int resolution = 4, int frameRate = 25,
                     StreamSender::Encoding encoding = StreamSender::Encoding::Raw) {
    StreamSender::Options options;
    options.group = group(n);
    options.encoding = encoding;
    options.resolution = resolution;
    options.frameRate = frameRate;
    senders.push_back(std::make_unique<StreamSender>(options));
    EXPECT_TRUE(senders.back()->start()) << senders.back()->error();
    return *senders.back();
  }
  // The groups of the engine's streams, in list order.
  std::vector<std::string> addresses() const {
    std::vector<std::string> list;
    for (int i = 0; i < engine->getNumMediaReceiver(); ++i) {
      const koString& address = engine->getMediaReceiverAddress(i);
      list.push_back(address.c_str() ? address.c_str() : "");
    }
    return list;
  }
  std::pair<int, int> videoSize(int index) const {
    int width = -1, height = -1;
    engine->getMediaReceiverVideoSize(index, width, height);
    return {width, height};
  }

  koObjectPtr<Tessel> engine;
  EventLog log;
  std::vector<std::unique_ptr<StreamSender>> senders;
};

// The fixture with an engine that holds every rebuild at `gate` until the
// test opens it (at the latest when the test ends).
template <typename Fixture>
class Gated : public Fixture {
 protected:
  Tessel* newEngine() override { return new GatedTessel(gate); }
  void TearDown() override {
    gate.open();
    Fixture::TearDown();
  }

  RebuildGate gate;
};

}  // namespace tesseltest
