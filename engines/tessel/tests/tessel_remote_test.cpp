// The engine behind its skeleton, called through a stub in the namespace:
// remote adds and removes only queue requests for the host, the queues refuse
// what does not fit, remote queries and switches reach the engine, and are
// answered while a stream rebuilds.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "TesselSkelEx.h"
#include "TesselStub.h"
#include "counting_stub.h"
#include "engine_rig.h"

namespace {

using tesseltest::EngineTest;

std::string text(const koString& s) { return s.c_str() ? s.c_str() : ""; }

using Stub = CountingStub<TesselStub>;

template <typename End>
void moveTo(End& end, const koString& group) {
  koObjectPtr<vzRMIProperty> settings = end.getRMIProperty();
  settings->setAddress(group);
  settings->setInvokeTimeout(3000);  // a loaded machine answers late
  end.setRMIProperty(settings);
}

class RemoteTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    skeleton = new TesselSkelEx(engine.get());
    moveTo(*skeleton, group(40));
    ASSERT_TRUE(skeleton->open());
    stub = new Stub;
    moveTo(*stub, group(40));
    ASSERT_TRUE(stub->open());
  }
  void TearDown() override {
    if (stub) stub->close();
    stub = nullptr;
    if (skeleton) skeleton->close();
    skeleton = nullptr;
    EngineTest::TearDown();
  }

  koObjectPtr<TesselSkelEx> skeleton;
  koObjectPtr<Stub> stub;
};

TEST_F(RemoteTest, AddAndRemove_OnlyQueueRequestsForTheHost) {
  EXPECT_TRUE(stub->addMediaReceiver(group(0)));
  EXPECT_TRUE(stub->_requestAddMediaReceiver(group(1)));
  EXPECT_EQ(engine->getNumMediaReceiver(), 0);
  EXPECT_EQ(log.count("AddMediaReceiver"), 0);

  // The host pops them in order and carries them out.
  koString address;
  for (int n : {0, 1}) {
    ASSERT_TRUE(engine->checkRequestAddMediaReceiver(address));
    EXPECT_EQ(text(address), text(group(n)));
    ASSERT_TRUE(engine->addMediaReceiver(address));
  }
  EXPECT_FALSE(engine->checkRequestAddMediaReceiver(address));
  EXPECT_EQ(stub->getNumMediaReceiver(), 2);
  EXPECT_EQ(text(stub->getMediaReceiverAddress(1)), text(group(1)));

  EXPECT_TRUE(stub->removeMediaReceiver(0));
  EXPECT_EQ(engine->getNumMediaReceiver(), 2);
  int index = -1;
  ASSERT_TRUE(engine->checkRequestRemoveMediaReceiver(index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(engine->removeMediaReceiver(index));
  EXPECT_EQ(text(stub->getMediaReceiverAddress(0)), text(group(1)));
  for (const auto& event : log.events()) EXPECT_EQ(event.thread, std::this_thread::get_id()) << event.name;
}

TEST_F(RemoteTest, RequestsIntoAFullQueue_AreRefused) {
  for (unsigned n = 0; n < Tessel::kMaxQueuedRequests; ++n) {
    ASSERT_TRUE(engine->_requestAddMediaReceiver(group(0)));
    ASSERT_TRUE(engine->_requestRemoveMediaReceiver(0));
  }
  EXPECT_FALSE(stub->addMediaReceiver(group(1)));
  EXPECT_FALSE(stub->_requestAddMediaReceiver(group(1)));
  EXPECT_FALSE(stub->removeMediaReceiver(0));
  EXPECT_FALSE(stub->_requestRemoveMediaReceiver(0));
}

TEST_F(RemoteTest, QueriesAndSwitches_ReachTheEngine) {
  add(0);
  EXPECT_TRUE(stub->getMediaReceiverSocketOpen(0));
  EXPECT_FALSE(stub->getMediaReceiverValid(0));
  EXPECT_EQ(text(stub->getMediaReceiverAddress(3)), "");

  stub->setVideoWindowMinimize(true);
  ASSERT_TRUE(log.waitFor("ResizePanelAll", 0, 1));
  EXPECT_TRUE(engine->getVideoWindowMinimize());
  EXPECT_NE(log.events().back().thread, std::this_thread::get_id());  // the channel's thread
  EXPECT_TRUE(stub->getVideoWindowMinimize());

  stub->quit();
  EXPECT_TRUE(tesseltest::waitFor([&] { return engine->checkQuit(); }));
}

using GatedRemoteTest = tesseltest::Gated<RemoteTest>;

// A rebuild held in progress: every query is answered meanwhile, the
// window's among them, and the minimize switch resizes the window.
TEST_F(GatedRemoteTest, DuringARebuild_QueriesAndSwitchesAreAnswered) {
  send(0, 4, 25, tesseltest::StreamSender::Encoding::MotionJpeg);
  add(0);
  ASSERT_TRUE(gate.waitForHeld());

  EXPECT_EQ(stub->getNumMediaReceiver(), 1);
  EXPECT_TRUE(stub->getMediaReceiverSocketOpen(0));
  EXPECT_FALSE(text(stub->getMediaReceiverMediaTypeString(0)).empty());
  EXPECT_EQ(text(stub->getMediaReceiverErrorMessage(0)), "");
  int a = -1, b = -1;
  stub->getMediaReceiverVideoSize(0, a, b);
  stub->getMediaReceiverVideoPosition(0, a, b);
  stub->setMediaReceiverVideoPosition(0, 2, 3);
  stub->setVideoWindowMinimize(true);
  ASSERT_TRUE(log.waitFor("ResizePanelAll", 0, 1));
  EXPECT_TRUE(stub->getVideoWindowMinimize());
  EXPECT_EQ(stub->unanswered(), 0);

  // The rebuild goes on and keeps the switch.
  gate.open();
  ASSERT_TRUE(log.waitFor("ResizePanel", 0, 1));
  EXPECT_EQ(videoSize(0), std::make_pair(128, 96));
  EXPECT_TRUE(stub->getMediaReceiverValid(0));
}

}  // namespace
