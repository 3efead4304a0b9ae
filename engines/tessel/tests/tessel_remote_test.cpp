// The engine behind its skeleton, called through a stub in the namespace:
// remote adds and removes only queue requests for the host, the queues refuse
// what does not fit, a control's removals by index take the streams it saw or
// the list shows, remote queries and switches reach the engine, and are
// answered while a stream rebuilds.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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
    skeleton = new TesselSkelEx(engine.get(), engine.get());
    moveTo(*skeleton, group(40));
    ASSERT_TRUE(skeleton->open());
    for (koObjectPtr<Stub>* control : {&stub, &other}) {
      *control = new Stub;
      moveTo(**control, group(40));
      ASSERT_TRUE((*control)->open());
    }
  }
  void TearDown() override {
    for (koObjectPtr<Stub>* control : {&stub, &other}) {
      if (*control) (*control)->close();
      *control = nullptr;
    }
    if (skeleton) skeleton->close();
    skeleton = nullptr;
    EngineTest::TearDown();
  }

  // As the multi-stream program's tick: the queued removals, then the adds.
  void tick() {
    for (int index = 0; engine->checkRequestRemoveMediaReceiver(index);)
      EXPECT_TRUE(engine->removeMediaReceiver(index));
    for (koString address; engine->checkRequestAddMediaReceiver(address);)
      EXPECT_TRUE(engine->addMediaReceiver(address));
  }

  koObjectPtr<TesselSkelEx> skeleton;
  koObjectPtr<Stub> stub;   // a remote control
  koObjectPtr<Stub> other;  // another, on another caller identity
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

// A full add queue, and a removal of an index that names no stream.
TEST_F(RemoteTest, RequestsTheEngineCannotQueue_AreRefused) {
  for (unsigned n = 0; n < Tessel::kMaxQueuedRequests; ++n)
    ASSERT_TRUE(engine->_requestAddMediaReceiver(("239.2." + std::to_string(n) + ".1").c_str()));
  EXPECT_FALSE(stub->addMediaReceiver(group(1)));
  EXPECT_FALSE(stub->_requestAddMediaReceiver(group(1)));
  EXPECT_FALSE(stub->removeMediaReceiver(0));
  EXPECT_FALSE(stub->_requestRemoveMediaReceiver(0));
  EXPECT_EQ(stub->unanswered(), 0);
}

// Removals by index, each call's reply awaited, as a script or a control
// asks for them: a removal right after the control asked that index's
// address takes the stream it saw, or none; a control's removals after it
// asked addresses take the streams it saw (as its own removals moved them
// down) while nobody else changed the list; the others take the stream at
// the index as the list stands once the removals before them are carried
// out. Each answers true only where it takes a stream.
struct ScriptStep {
  enum Kind {
    Count,    // the control asks the number of streams
    Address,  // the control asks the address at index n
    Remove,   // the control asks for the removal of index n: answered true
    Refused,  // the same, answered false
    Add,      // the control asks for group n to be added
    Tick,     // the host carries out what is queued
  } kind;
  int n = 0;
  bool other = false;  // another control's call
};

struct ScriptCase {
  const char* name;
  int streams;  // groups 0 to streams - 1
  std::vector<ScriptStep> steps;
  std::vector<int> left;  // the groups listed after a last tick
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class RemovalsByIndex : public RemoteTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(RemovalsByIndex, TakeTheStreamsTheControlSawElseThoseTheIndexNames) {
  using S = ScriptStep;
  const ScriptCase& c = GetParam();
  for (int n = 0; n < c.streams; ++n) add(n);
  for (const ScriptStep& step : c.steps) {
    Stub& control = step.other ? *other : *stub;
    switch (step.kind) {
      case S::Count:
        EXPECT_GE(control.getNumMediaReceiver(), 0);
        break;
      case S::Address:
        control.getMediaReceiverAddress(step.n);
        break;
      case S::Remove:
      case S::Refused:
        EXPECT_EQ(control._requestRemoveMediaReceiver(step.n), step.kind == S::Remove) << step.n;
        break;
      case S::Add:
        EXPECT_TRUE(control._requestAddMediaReceiver(group(step.n)));
        break;
      case S::Tick:
        tick();
        break;
    }
  }
  tick();
  EXPECT_EQ(stub->unanswered() + other->unanswered(), 0);
  std::vector<std::string> left;
  for (int n : c.left) left.push_back(text(group(n)));
  EXPECT_EQ(addresses(), left);
}

using S = ScriptStep;
INSTANTIATE_TEST_SUITE_P(
    Remote, RemovalsByIndex,
    ::testing::Values(
        // The list read once, then index 0 removed four times: four streams
        // go, whether the host carries them out in between or not. (One went,
        // three answered true and removed nothing.)
        ScriptCase{"TheListReadOnceThenTheFirstRemovedFourTimes", 4,
                   {{S::Count}, {S::Address, 0}, {S::Address, 1}, {S::Address, 2}, {S::Address, 3}, {S::Remove, 0},
                    {S::Remove, 0}, {S::Remove, 0}, {S::Remove, 0}},
                   {}},
        ScriptCase{"TheFirstRemovedFourTimesEachCarriedOut", 4,
                   {{S::Count}, {S::Address, 0}, {S::Address, 1}, {S::Address, 2}, {S::Address, 3}, {S::Remove, 0},
                    {S::Tick}, {S::Remove, 0}, {S::Tick}, {S::Remove, 0}, {S::Tick}, {S::Remove, 0}},
                   {}},
        // Index 2 asked and removed, a stream added there, index 2 removed
        // again: the added one goes. (True, and nothing went.)
        ScriptCase{"AStreamAddedWhereOneWasRemoved", 3,
                   {{S::Address, 2}, {S::Remove, 2}, {S::Tick}, {S::Add, 3}, {S::Tick}, {S::Remove, 2}},
                   {0, 1}},
        // Index 1 asked, index 0 asked and removed, then index 1 removed:
        // the third goes, as the list stands. (The second went.)
        ScriptCase{"AnEarlierIndexRemovedAfterALaterOneWasAsked", 3,
                   {{S::Address, 1}, {S::Address, 0}, {S::Remove, 0}, {S::Remove, 1}},
                   {1}},
        // A control's read of the list, then its removals from the last
        // down: while another's removal of the first stream waits, each
        // takes the stream read there; once that removal is carried out,
        // the index counts as the list stands. (The third stream went.)
        ScriptCase{"AReadThenRemovalsFromTheLastDown", 4,
                   {{S::Count}, {S::Address, 3}, {S::Address, 2}, {S::Address, 1}, {S::Address, 0},
                    {S::Address, 0, true}, {S::Remove, 0, true}, {S::Remove, 3}, {S::Tick}, {S::Refused, 2}},
                   {1, 2}},
        // A control asks two rows' addresses, another's removal of an
        // earlier stream is carried out, then the control removes a row:
        // the stream it saw goes. A call of another kind ends its read: the
        // next removal goes by the list.
        ScriptCase{"ACheckThenAnotherControlsRemovalThenTheRemoval", 4,
                   {{S::Address, 1}, {S::Address, 2}, {S::Remove, 0, true}, {S::Tick}, {S::Remove, 2}, {S::Count},
                    {S::Remove, 1}},
                   {1}},
        // A removal of an index past the end, checked or not, is refused.
        ScriptCase{"AnIndexPastTheEnd", 2, {{S::Refused, 2}, {S::Address, 3}, {S::Refused, 3}}, {0, 1}}),
    [](const auto& row) { return std::string(row.param.name); });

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
