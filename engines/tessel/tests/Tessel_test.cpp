// The engine object: its list of streams and the events around it, the
// minimize switch, the resize after a rebuild, the request queues, removals
// racing the streams' own events, and the engine answering while a stream
// rebuilds, stops or waits for a box.
#include "Tessel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine_rig.h"
#include "freed_memory.h"
#include "media_types.h"
#include "message_box.h"
#include "temporary_registry.h"

namespace {

using namespace std::chrono_literals;
using tesseltest::EngineTest;
using tesseltest::EventLog;
using tesseltest::endsWithin;
using Encoding = tesseltest::StreamSender::Encoding;

std::string text(const koString& s) { return s.c_str() ? s.c_str() : ""; }

// Runs `step` on a thread of its own; one that does not end within the limit
// ends the test program, so a deadlock fails instead of hanging the suite.
void withinLimit(const char* what, const std::function<void()>& step, std::chrono::seconds limit = 30s) {
  auto done = std::async(std::launch::async, step);
  if (done.wait_for(limit) == std::future_status::timeout) {
    std::fprintf(stderr, "watchdog: %s did not end within %llds\n", what, static_cast<long long>(limit.count()));
    std::abort();
  }
  done.get();
}

TEST_F(EngineTest, IndexQueries_WithABadIndex_AnswerNothing) {
  add(0);
  for (int index : {-1, 1, 7}) {
    SCOPED_TRACE(index);
    EXPECT_FALSE(engine->getMediaReceiverValid(index));
    EXPECT_EQ(text(engine->getMediaReceiverErrorMessage(index)), "");
    EXPECT_FALSE(engine->getMediaReceiverStreaming(index));
    EXPECT_FALSE(engine->getMediaReceiverSocketOpen(index));
    EXPECT_EQ(text(engine->getMediaReceiverCaption(index)), "");
    EXPECT_EQ(text(engine->getMediaReceiverMediaTypeString(index)), "");
    EXPECT_EQ(text(engine->getMediaReceiverAddress(index)), "");
    EXPECT_EQ(engine->getMediaReceiverReceiveRate(index), 0);
    EXPECT_EQ(engine->getMediaReceiverFrameRate(index), 0);
    EXPECT_EQ(engine->getMediaReceiverNumDropPackets(index), 0);
    EXPECT_EQ(engine->getMediaReceiverNumDropFrames(index), 0);
    EXPECT_EQ(engine->getMediaReceiverPacketSize(index), 0);
    engine->setMediaReceiverVideoPosition(index, 5, 5);
    engine->setMediaReceiverVideoSize(index, 5, 5);
    int a = 77, b = 77;
    engine->getMediaReceiverVideoPosition(index, a, b);
    engine->getMediaReceiverVideoSize(index, a, b);
    EXPECT_EQ(a, 77);
    EXPECT_EQ(b, 77);
    EXPECT_FALSE(engine->removeMediaReceiver(index));
  }
  // The good index answers.
  EXPECT_TRUE(engine->getMediaReceiverSocketOpen(0));
  EXPECT_EQ(text(engine->getMediaReceiverAddress(0)), text(group(0)));
  EXPECT_EQ(log.count("RemoveMediaReceiver"), 0);
}

TEST_F(EngineTest, AddMediaReceiver_AsksForThePanelFirstAndAppends) {
  std::vector<int> countsSeen;
  log.setHandler([&](const EventLog::Event& event) {
    // The lock is re-entrant: a handler on the same thread may ask the engine.
    if (event.name == "AddMediaReceiver") countsSeen.push_back(engine->getNumMediaReceiver());
  });
  add(0);
  add(1);
  add(2);
  EXPECT_EQ(countsSeen, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(addresses(), (std::vector<std::string>{text(group(0)), text(group(1)), text(group(2))}));
  const auto events = log.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].address, text(group(0)));
  for (const auto& event : events) EXPECT_EQ(event.thread, std::this_thread::get_id());
}

// Only a numeric multicast group, IPv4 or IPv6, makes a stream, as only one
// makes the receiver's group: any other address asks for no panel and is
// refused.
TEST_F(EngineTest, AddMediaReceiver_OfAnAddressThatIsNoGroupIsRefused) {
  for (const char* address : {"", "2147483647", "5abc", "198.18.0.1", "fd42::1", " 239.1.1.1", "239.1.1.1 "})
    EXPECT_FALSE(engine->addMediaReceiver(address)) << address;
  EXPECT_EQ(engine->getNumMediaReceiver(), 0);
  EXPECT_TRUE(log.events().empty());
  ASSERT_TRUE(engine->addMediaReceiver("ff15::1:2"));
  EXPECT_EQ(addresses(), (std::vector<std::string>{"ff15::1:2"}));
}

TEST_F(EngineTest, RemoveMediaReceiver_MovesTheLaterStreamsDown) {
  for (int n = 0; n < 3; ++n) add(n);
  log.clear();
  ASSERT_TRUE(engine->removeMediaReceiver(1));
  EXPECT_EQ(log.names(), (std::vector<std::string>{"RemoveMediaReceiver"}));
  EXPECT_EQ(log.count("RemoveMediaReceiver", 1), 1);
  EXPECT_EQ(addresses(), (std::vector<std::string>{text(group(0)), text(group(2))}));
  EXPECT_FALSE(engine->removeMediaReceiver(2));
  EXPECT_EQ(log.count("RemoveMediaReceiver"), 1);
}

// In a store without the plug-ins the receiver cannot be made: the host was
// asked for a panel, the box names the missing filters, nothing is added.
TEST_F(EngineTest, AddMediaReceiver_WithoutItsFilters_FailsAndAddsNothing) {
  int boxes = 0;
  auto previous = platform::setMessageBoxHandler([&](std::string_view, std::string_view, auto) {
    ++boxes;
    return platform::MessageBoxAnswer::Ok;
  });
  {
    TemporaryRegistry empty;
    EXPECT_FALSE(engine->addMediaReceiver(group(0)));
  }
  platform::setMessageBoxHandler(previous);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"AddMediaReceiver"}));
  EXPECT_EQ(engine->getNumMediaReceiver(), 0);
  add(0);  // with the plug-ins back it works
}

// The box about a missing filter waits for the user: the engine answers the
// host's ticks and remote callers meanwhile.
TEST_F(EngineTest, AddMediaReceiver_WhileItsBoxIsOpen_LeavesTheEngineAnswering) {
  add(0);
  std::promise<void> shown, answered;
  auto previous = platform::setMessageBoxHandler([&](std::string_view, std::string_view, auto) {
    shown.set_value();
    answered.get_future().wait();
    return platform::MessageBoxAnswer::Ok;
  });
  auto store = std::make_unique<TemporaryRegistry>();
  auto adding = std::async(std::launch::async, [&] { return engine->addMediaReceiver(group(1)); });
  ASSERT_EQ(shown.get_future().wait_for(10s), std::future_status::ready);
  bool late = false;
  const auto answer = [&] {
    if (!std::exchange(late, true)) answered.set_value();
  };
  const auto ask = [&] {
    EXPECT_EQ(engine->getNumMediaReceiver(), 1);
    EXPECT_EQ(text(engine->getMediaReceiverAddress(0)), text(group(0)));
    EXPECT_TRUE(engine->_requestRemoveMediaReceiver(0));
  };
  EXPECT_TRUE(endsWithin(2s, ask, answer)) << "the engine waited for the box";
  answer();
  EXPECT_FALSE(adding.get());
  store.reset();
  platform::setMessageBoxHandler(previous);
  EXPECT_EQ(engine->getNumMediaReceiver(), 1);
}

TEST_F(EngineTest, AddMediaReceiver_RefusesBeyondTheLimit) {
  koObjectPtr<Tessel> small(new Tessel(2));
  ASSERT_TRUE(small->initialize());
  small->setUICallbackFunction(&EventLog::callback, &log);
  EXPECT_TRUE(small->addMediaReceiver(group(0)));
  EXPECT_TRUE(small->addMediaReceiver(group(0)));
  EXPECT_FALSE(small->addMediaReceiver(group(1)));
  EXPECT_EQ(log.count("AddMediaReceiver"), 2);
  EXPECT_EQ(small->getNumMediaReceiver(), 2);
  small->shutdown();
}

TEST_F(EngineTest, Minimize_ResizesEveryWindowThenRaisesOnce) {
  send(0, 4);  // 320 x 240
  send(1, 3);  // 160 x 120
  add(0);
  add(1);
  ASSERT_TRUE(log.waitFor("ResizePanel", 0, 1));
  ASSERT_TRUE(log.waitFor("ResizePanel", 1, 1));
  EXPECT_EQ(videoSize(0), std::make_pair(320, 240));
  EXPECT_EQ(videoSize(1), std::make_pair(160, 120));

  engine->setVideoWindowMinimize(true);
  EXPECT_TRUE(engine->getVideoWindowMinimize());
  EXPECT_EQ(videoSize(0), std::make_pair(128, 96));
  EXPECT_EQ(videoSize(1), std::make_pair(128, 96));
  EXPECT_EQ(log.count("ResizePanelAll", 0), 1);

  engine->setVideoWindowMinimize(false);
  EXPECT_EQ(videoSize(0), std::make_pair(320, 240));
  EXPECT_EQ(videoSize(1), std::make_pair(160, 120));
  EXPECT_EQ(log.count("ResizePanelAll", 0), 2);
}

TEST_F(EngineTest, NewMediaType_RebuildsOnlyThatStream) {
  send(0);
  auto& second = send(1);
  add(0);
  add(1);
  ASSERT_TRUE(log.waitFor("ResizePanel", 0, 1));
  ASSERT_TRUE(log.waitFor("ResizePanel", 1, 1));
  for (const auto& event : log.events()) {
    if (event.name == "ResizePanel") {
      EXPECT_NE(event.thread, std::this_thread::get_id());
    }
  }
  log.clear();

  ASSERT_TRUE(second.setResolution(3));  // 160 x 120
  ASSERT_TRUE(log.waitFor("ResizePanel", 1, 1));
  EXPECT_EQ(videoSize(1), std::make_pair(160, 120));
  EXPECT_EQ(videoSize(0), std::make_pair(320, 240));
  EXPECT_EQ(log.count("ResizePanel", 0), 0);

  // Minimized, a rebuild keeps the small window.
  engine->setVideoWindowMinimize(true);
  ASSERT_TRUE(second.setResolution(4));
  ASSERT_TRUE(log.waitFor("ResizePanel", 1, 2));
  EXPECT_EQ(videoSize(1), std::make_pair(128, 96));
  EXPECT_EQ(log.count("ResizePanel", 0), 0);
  EXPECT_TRUE(engine->getMediaReceiverValid(0));
  EXPECT_TRUE(engine->getMediaReceiverValid(1));
}

// What a stream's rebuilt graph freed is the host's to give back: the engine
// offers it to the handler the program installed.
TEST_F(EngineTest, NewMediaType_OffersWhatTheRebuildFreedToTheHost) {
  static std::atomic<int> offers{0};
  auto& sender = send(0);
  add(0);
  ASSERT_TRUE(log.waitFor("ResizePanel", 0, 1));
  platform::setFreedMemoryHandler([] { ++offers; });
  ASSERT_TRUE(sender.setResolution(3));
  EXPECT_TRUE(log.waitFor("ResizePanel", 0, 2));
  EXPECT_GT(offers.load(), 0);
  platform::setFreedMemoryHandler(nullptr);
}

TEST_F(EngineTest, RequestedAdds_ArePoppedOldestFirst) {
  for (const char* address : {"239.1.1.1", "", "239.1.1.3"}) EXPECT_TRUE(engine->_requestAddMediaReceiver(address));
  std::vector<std::string> popped;
  koString address = "untouched";
  while (engine->checkRequestAddMediaReceiver(address)) popped.push_back(text(address));
  EXPECT_EQ(popped, (std::vector<std::string>{"239.1.1.1", "", "239.1.1.3"}));
  EXPECT_EQ(text(address), "239.1.1.3");  // the last pop, untouched by the failed one
  EXPECT_EQ(engine->getNumMediaReceiver(), 0);  // nothing was added by the requests
  EXPECT_EQ(log.count("AddMediaReceiver"), 0);
}

// The add queue holds each address once, so many at most; the removal
// queue each stream once, and a removal that names no stream is refused.
TEST_F(EngineTest, RequestQueues_RefuseWhatDoesNotFit) {
  const auto numbered = [](unsigned n) { return koString(("239.2." + std::to_string(n) + ".1").c_str()); };
  for (unsigned n = 0; n < Tessel::kMaxQueuedRequests; ++n) {
    ASSERT_TRUE(engine->_requestAddMediaReceiver(numbered(n)));
    ASSERT_TRUE(engine->_requestAddMediaReceiver(numbered(n)));  // waiting already
  }
  EXPECT_FALSE(engine->_requestAddMediaReceiver("239.1.1.1"));
  koString address;
  ASSERT_TRUE(engine->checkRequestAddMediaReceiver(address));
  EXPECT_TRUE(engine->_requestAddMediaReceiver("239.1.1.2"));  // room again
  for (int n = 0; n < 2; ++n) add(n);
  EXPECT_FALSE(engine->_requestRemoveMediaReceiver(2));
  ASSERT_TRUE(engine->_requestRemoveMediaReceiver(0));
  ASSERT_TRUE(engine->_requestRemoveMediaReceiver(0));
  EXPECT_FALSE(engine->_requestRemoveMediaReceiver(0));  // both wait already
  int index = -1;
  ASSERT_TRUE(engine->checkRequestRemoveMediaReceiver(index));
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(engine->checkRequestRemoveMediaReceiver(index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(engine->checkRequestRemoveMediaReceiver(index));

  std::string longest(Tessel::kMaxQueuedAddressLength, 'a');
  while (engine->checkRequestAddMediaReceiver(address)) {
  }
  EXPECT_TRUE(engine->_requestAddMediaReceiver(longest.c_str()));
  EXPECT_FALSE(engine->_requestAddMediaReceiver((longest + "a").c_str()));
}

struct RemovalCase {
  const char* name;
  int streams;
  std::vector<int> requests;  // indexes as the remote caller named them
  bool queued;                // what each request answers
  int removedFirst;           // the host removes this index before popping (-1: none)
  std::vector<int> popped;    // what the host is given
  std::vector<int> left;      // the groups of the streams left after carrying them out
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RequestedRemovals : public EngineTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RequestedRemovals, NameTheStreamTheIndexNamedWhenQueued) {
  const RemovalCase& c = GetParam();
  for (int n = 0; n < c.streams; ++n) add(n);
  for (int index : c.requests) EXPECT_EQ(engine->_requestRemoveMediaReceiver(index), c.queued) << index;
  if (c.removedFirst >= 0) {
    ASSERT_TRUE(engine->removeMediaReceiver(c.removedFirst));
  }
  std::vector<int> popped;
  int index = -99;
  while (engine->checkRequestRemoveMediaReceiver(index)) {
    popped.push_back(index);
    engine->removeMediaReceiver(index);  // as the host carries it out; may fail
  }
  EXPECT_EQ(popped, c.popped);
  std::vector<std::string> left;
  for (int n : c.left) left.push_back(text(group(n)));
  EXPECT_EQ(addresses(), left);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, RequestedRemovals,
    ::testing::Values(
        // The host removed a stream before the request: the named one still goes.
        RemovalCase{"IndexMovedDown", 3, {2}, true, 0, {1}, {1}},
        // The named stream went meanwhile: nothing more is removed.
        RemovalCase{"StreamGone", 3, {1}, true, 1, {}, {0, 2}},
        // An index that names no stream is refused. (It was answered true,
        // handed to the host and failed there.)
        RemovalCase{"NoSuchIndex", 2, {7, -1}, false, -1, {}, {0, 1}}),
    [](const auto& row) { return std::string(row.param.name); });

// Removals racing: controls check a row's address at its index and then
// ask for its removal, other controls and the host's own user remove
// streams meanwhile, a remote reader empties the list, scripts remove by
// index after reading the list long before, and the host carries the
// requests out at its tick (each popped and removed at once, as the
// multi-stream program does). Each control's calls come as the skeleton
// hands them over, with the caller identity of its requests. Refused
// removals queue nothing.
struct RaceStep {
  enum Kind {
    Check,     // a control asks the address at the index, as before each removal
    Request,   // a control asks for the removal of the index
    Refused,   // the same, refused: it would take no stream
    Read,      // a reader asks the count, then every address from the last down
    Tick,      // the host carries out every request queued
    Pop,       // the host takes the next request (carried out by Remove)
    Remove,    // the host removes the index it took
    UserRemove,  // the host's own user removes the index
    UserAdd,     // the host's own user adds group n
    Strangers,   // n controls never heard from each ask the address at index 0
  } kind;
  int n = 0;
  uint32_t caller = 1;  // the control's caller identity
};

struct RaceCase {
  const char* name;
  int streams;
  std::vector<RaceStep> steps;
  std::vector<int> left;  // the groups of the streams left after a last tick
  int failed = 0;         // removals the host was given that failed
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

// One remote call of a control, as the skeleton carries it out.
template <typename Call>
auto asCaller(Tessel& engine, uint32_t caller, Call call) {
  engine.callerBegins(caller);
  struct Ends {
    Tessel& engine;
    ~Ends() { engine.callerEnds(); }
  } ends{engine};
  return call();
}

class RemovalRaces : public EngineTest, public ::testing::WithParamInterface<RaceCase> {
 protected:
  // Returns the removals that failed.
  int tick() {
    int failed = 0;
    for (int index = 0; engine->checkRequestRemoveMediaReceiver(index);)
      failed += engine->removeMediaReceiver(index) ? 0 : 1;
    return failed;
  }
};

TEST_P(RemovalRaces, EachRemovalTakesTheStreamItsIndexShowedOrNone) {
  using S = RaceStep;
  const RaceCase& c = GetParam();
  for (int n = 0; n < c.streams; ++n) add(n);
  int failed = 0;
  int taken = -99;
  for (const RaceStep& step : c.steps) {
    const auto remote = [&](auto call) { return asCaller(*engine, step.caller, call); };
    switch (step.kind) {
      case S::Check:
        remote([&] { return engine->getMediaReceiverAddress(step.n); });
        break;
      case S::Request:
        ASSERT_TRUE(remote([&] { return engine->_requestRemoveMediaReceiver(step.n); }));
        break;
      case S::Refused:
        ASSERT_FALSE(remote([&] { return engine->_requestRemoveMediaReceiver(step.n); }));
        break;
      case S::Read:
        for (int i = remote([&] { return engine->getNumMediaReceiver(); }); i-- > 0;)
          remote([&] { return engine->getMediaReceiverAddress(i); });
        break;
      case S::Tick:
        failed += tick();
        break;
      case S::Pop:
        ASSERT_TRUE(engine->checkRequestRemoveMediaReceiver(taken));
        break;
      case S::Remove:
        failed += engine->removeMediaReceiver(taken) ? 0 : 1;
        break;
      case S::UserRemove:
        ASSERT_TRUE(engine->removeMediaReceiver(step.n));
        break;
      case S::UserAdd:
        add(step.n);
        break;
      case S::Strangers:
        for (int k = 0; k < step.n; ++k)
          asCaller(*engine, 1000 + static_cast<uint32_t>(k), [&] { return engine->getMediaReceiverAddress(0); });
        break;
    }
  }
  failed += tick();
  std::vector<std::string> left;
  for (int n : c.left) left.push_back(text(group(n)));
  EXPECT_EQ(addresses(), left);
  EXPECT_EQ(failed, c.failed);
}

using S = RaceStep;
INSTANTIATE_TEST_SUITE_P(
    Queue, RemovalRaces,
    ::testing::Values(
        // A control removes a later stream while an earlier one's removal
        // waits for the host. (It took the stream after the chosen one.)
        RaceCase{"AnEarlierRemovalQueued", 5,
                 {{S::Check, 1}, {S::Request, 1}, {S::Check, 3, 2}, {S::Request, 3, 2}}, {0, 2, 4}},
        // Two controls remove the same stream: it goes once. (The second
        // took the next stream.)
        RaceCase{"TwoControlsOnOneStream", 4,
                 {{S::Check, 2}, {S::Check, 2, 2}, {S::Request, 2}, {S::Request, 2, 2}}, {0, 1, 3}},
        // Removals that nothing checked count their index as the list will
        // stand once the removals before them are carried out: two of the
        // first stream take the first two. (The second took the first again,
        // and nothing more went.)
        RaceCase{"TwoUncheckedRemovalsOfTheFirstStream", 3, {{S::Request, 0}, {S::Request, 0, 2}}, {2}},
        // A control checks the first stream while the host carries out its
        // removal: that stream or none goes.
        RaceCase{"ACheckWhileTheHostCarriesTheStreamOut", 3,
                 {{S::Request, 0}, {S::Pop}, {S::Check, 0, 2}, {S::Request, 0, 2}, {S::Remove}}, {1, 2}},
        // The host carries out another's earlier removal between a check
        // and its request, or its own user removes an earlier stream before
        // or after the request arrives. (The first two took the next stream.)
        RaceCase{"AnEarlierRemovalCarriedOutBetweenCheckAndRequest", 5,
                 {{S::Check, 1}, {S::Request, 1}, {S::Check, 3, 2}, {S::Tick}, {S::Request, 3, 2}}, {0, 2, 4}},
        RaceCase{"TheHostsUserRemovesAnEarlierStreamBeforeTheRequest", 5,
                 {{S::Check, 3}, {S::UserRemove, 1}, {S::Request, 3}}, {0, 2, 4}},
        RaceCase{"TheHostsUserRemovesAnEarlierStreamAfterTheRequest", 5,
                 {{S::Check, 3}, {S::Request, 3}, {S::UserRemove, 1}}, {0, 2, 4}},
        // The host's user removes the chosen stream itself: nothing more
        // goes. Before the request, the request is refused. (The next
        // stream went; then the request answered true and took nothing.)
        RaceCase{"TheHostsUserRemovesTheStreamBeforeTheRequest", 4,
                 {{S::Check, 2}, {S::UserRemove, 2}, {S::Refused, 2}}, {0, 1, 3}},
        RaceCase{"TheHostsUserRemovesTheStreamAfterTheRequest", 4,
                 {{S::Check, 2}, {S::Request, 2}, {S::UserRemove, 2}}, {0, 1, 3}},
        // A remote reader empties the list, from the last stream down,
        // while another control's removal waits: what it read goes until
        // that removal is carried out, the host's user removes and adds
        // streams; then each index counts as the list stands. (The index
        // past the end took nothing and answered true, the stream added
        // since stayed.)
        RaceCase{"AReaderEmptiesTheList", 5,
                 {{S::Check, 1}, {S::Request, 1}, {S::Read, 0, 2}, {S::Request, 4, 2}, {S::Request, 3, 2}, {S::Tick},
                  {S::UserAdd, 5}, {S::UserRemove, 0}, {S::Refused, 2, 2}, {S::Request, 1, 2}, {S::Tick},
                  {S::Request, 0, 2}},
                 {}},
        // A reader's first removal, then another control's settings file
        // replaces the list: index 0 removed three times takes the file's
        // first three streams. (True three times, none went.)
        RaceCase{"AFileReplacesTheListAfterARead", 6,
                 {{S::Read, 0, 2}, {S::Request, 0, 2}, {S::Request, 0}, {S::Request, 0}, {S::Request, 0},
                  {S::Request, 0}, {S::Request, 0}, {S::Tick}, {S::UserAdd, 6}, {S::UserAdd, 7}, {S::UserAdd, 8},
                  {S::UserAdd, 9}, {S::UserAdd, 10}, {S::UserAdd, 11}, {S::Request, 0, 2}, {S::Request, 0, 2},
                  {S::Request, 0, 2}},
                 {9, 10, 11}},
        // A script read the list long ago; the list was replaced since; it
        // removes index 0 six times, each carried out before the next: the
        // six streams go. (Five answered true and took nothing.)
        RaceCase{"AnOldReadThenTheFirstRemovedSixTimes", 6,
                 {{S::Read, 0, 2}, {S::Request, 0}, {S::Request, 0}, {S::Request, 0}, {S::Request, 0},
                  {S::Request, 0}, {S::Request, 0}, {S::Tick}, {S::UserAdd, 6}, {S::UserAdd, 7}, {S::UserAdd, 8},
                  {S::UserAdd, 9}, {S::UserAdd, 10}, {S::UserAdd, 11}, {S::Request, 0, 2}, {S::Tick},
                  {S::Request, 0, 2}, {S::Tick}, {S::Request, 0, 2}, {S::Tick}, {S::Request, 0, 2}, {S::Tick},
                  {S::Request, 0, 2}, {S::Tick}, {S::Request, 0, 2}},
                 {}},
        // Index 0 removed four times without a reading: the first four go.
        RaceCase{"TheFirstRemovedFourTimesUnread", 5,
                 {{S::Request, 0}, {S::Request, 0}, {S::Tick}, {S::Request, 0}, {S::Request, 0}}, {4}},
        // More controls than the desk keeps readings of ask addresses
        // between a control's check and its removal, while another's
        // removal of an earlier stream waits: the removal is refused, as
        // the desk no longer knows what the check saw. (It took the stream
        // after the checked one.)
        RaceCase{"ACheckForgottenBeforeItsRemoval", 5,
                 {{S::Check, 2, 2}, {S::Request, 0}, {S::Strangers, static_cast<int>(Tessel::kMaxCallers)},
                  {S::Refused, 2, 2}},
                 {1, 2, 3, 4}},
        // An index past the end names no stream, though one is added there
        // before the host would carry the request out: it is refused. (It
        // was answered true, and failed once the host carried it out.)
        RaceCase{"AnIndexPastTheEnd", 3, {{S::Refused, 3}, {S::UserAdd, 3}}, {0, 1, 2, 3}}),
    [](const auto& row) { return std::string(row.param.name); });

// A remote call's video size beyond the picture limit (or below 1) changes
// nothing: the window would cost its width x height x 4 bytes.
TEST_F(EngineTest, VideoSizeBeyondThePictureLimit_ChangesNothing) {
  send(0, 4, 30);
  add(0);
  ASSERT_TRUE(log.waitFor("ResizePanel", 0, 1));
  engine->setMediaReceiverVideoSize(0, 200, 150);
  constexpr int kSide = platform::media::kMaxPictureSide;
  const std::pair<int, int> refused[] = {{16000, 16000}, {30000, 30000}, {kSide + 1, 100}, {100, kSide + 1},
                                         {0, 100}, {100, -5}};
  for (const auto& [width, height] : refused) {
    engine->setMediaReceiverVideoSize(0, width, height);
    int w = 0, h = 0;
    engine->getMediaReceiverVideoSize(0, w, h);
    EXPECT_EQ(std::pair(w, h), std::pair(200, 150)) << width << " x " << height;
  }
  engine->setMediaReceiverVideoSize(0, 320, 240);
  int w = 0, h = 0;
  engine->getMediaReceiverVideoSize(0, w, h);
  EXPECT_EQ(std::pair(w, h), std::pair(320, 240));
}

// A handler of "RemoveMediaReceiver" runs holding the engine lock. Here it
// holds it while another stream rebuilds, so that stream's notification
// waits for the lock, and then removes that stream too: its shutdown must
// wait until the lock is free, not for the notification that waits for it.
TEST_F(EngineTest, RemoveFromAHandlerWhileARebuildWaitsForTheLock_Ends) {
  auto& sender = send(0, 4, 30);
  add(0);
  add(1);
  ASSERT_TRUE(log.waitFor("ResizePanel", 0, 1));
  log.setHandler([&](const EventLog::Event& event) {
    if (event.name != "RemoveMediaReceiver" || event.datum != 1) return;
    const std::string before = text(engine->getMediaReceiverMediaTypeString(0));
    ASSERT_TRUE(sender.setResolution(3));
    ASSERT_TRUE(tesseltest::waitFor([&] { return text(engine->getMediaReceiverMediaTypeString(0)) != before; }));
    // The rebuild follows the new type at once; give it time to reach the lock.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(engine->removeMediaReceiver(0));
  });
  withinLimit("the removals", [&] { EXPECT_TRUE(engine->removeMediaReceiver(1)); });
  EXPECT_EQ(engine->getNumMediaReceiver(), 0);
  EXPECT_EQ(log.count("ResizePanel", 0), 1);  // the late notification found no stream
}

// Streams whose media type keeps changing, each change a rebuild whose
// notification wants the engine lock, while the host adds and removes them
// and a handler calls back into the engine from the event thread.
TEST_F(EngineTest, RemoveWhileTheStreamsEventsArrive_NeitherSideWaitsForTheOther) {
  auto& sender = send(0, 4, 30);  // a type settles after six samples
  log.setHandler([&](const EventLog::Event& event) {
    if (event.name != "ResizePanel") return;
    int width = 0, height = 0;
    engine->getMediaReceiverVideoSize(static_cast<int>(event.datum), width, height);
  });
  std::atomic<bool> running{true};
  std::thread changer([&] {
    for (int n = 0; running; ++n) {
      sender.setResolution(n % 2 ? 3 : 4);
      std::this_thread::sleep_for(300ms);
    }
  });
  withinLimit("adding and removing streams", [&] {
    for (int round = 0; round < 8; ++round) {
      add(0);
      add(0);
      // Every other round right after the first rebuild, the others at once.
      if (round % 2) log.waitFor("ResizePanel", -1, log.count("ResizePanel") + 1, 1s);
      ASSERT_TRUE(engine->removeMediaReceiver(round % 2));
      ASSERT_TRUE(engine->removeMediaReceiver(0));
    }
  });
  running = false;
  changer.join();
  EXPECT_EQ(engine->getNumMediaReceiver(), 0);
  EXPECT_GE(log.count("ResizePanel"), 1);
}

// A stream that receives at a high rate is removed promptly.
class RemovalWhileReceiving : public EngineTest, public ::testing::WithParamInterface<Encoding> {};

TEST_P(RemovalWhileReceiving, ReturnsPromptly) {
  send(0, 6, 30, GetParam());  // 640 x 480
  add(0);
  add(1);
  ASSERT_TRUE(log.waitFor("ResizePanel", 0, 1));
  ASSERT_TRUE(tesseltest::waitFor([&] { return engine->getMediaReceiverStreaming(0); }));
  const auto remove = [&] { EXPECT_TRUE(engine->removeMediaReceiver(0)); };
  EXPECT_TRUE(endsWithin(2s, remove)) << "the removal took longer than 2 s";
  EXPECT_EQ(addresses(), (std::vector<std::string>{text(group(1))}));
}

INSTANTIATE_TEST_SUITE_P(Streams, RemovalWhileReceiving, ::testing::Values(Encoding::Raw, Encoding::MotionJpeg),
                         [](const auto& row) { return row.param == Encoding::Raw ? "Raw" : "MotionJpeg"; });

// A stream's rebuild is held in progress while the host removes it or shuts
// the engine down: the stream leaves the list at once and the engine answers
// meanwhile; the call returns once the rebuild's step ends, and the rebuild
// goes no further (no resize, no event).
struct StopCase {
  const char* name;
  bool wholeEngine;  // shutdown, else the removal of the stream
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopDuringARebuild : public tesseltest::Gated<EngineTest>, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringARebuild, LeavesTheEngineAnsweringAndEndsTheRebuild) {
  send(0, 4, 25, Encoding::MotionJpeg);
  add(0);
  ASSERT_TRUE(gate.waitForHeld());
  auto stopping = std::async(std::launch::async, [&] {
    if (GetParam().wholeEngine)
      engine->shutdown();
    else
      EXPECT_TRUE(engine->removeMediaReceiver(0));
  });
  const auto ask = [&] {
    EXPECT_TRUE(tesseltest::waitFor([&] { return engine->getNumMediaReceiver() == 0; }, 1s));
    int width = 0, height = 0;
    engine->getMediaReceiverVideoSize(0, width, height);
  };
  EXPECT_TRUE(endsWithin(2s, ask, [&] { gate.open(); })) << "the engine waited for the rebuild";
  gate.open();
  ASSERT_EQ(stopping.wait_for(10s), std::future_status::ready);
  stopping.get();
  if (GetParam().wholeEngine) engine = nullptr;
  EXPECT_EQ(log.count("ResizePanel"), 0);
}

INSTANTIATE_TEST_SUITE_P(Host, StopDuringARebuild,
                         ::testing::Values(StopCase{"Removal", false}, StopCase{"Shutdown", true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
