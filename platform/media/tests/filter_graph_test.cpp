// The graph's filter set, direct connections, run states and events.
#include "filter_graph.h"

#include <poll.h>

#include <future>
#include <set>

#include "graph_fixture.h"
#include "pin_utils.h"

namespace platform::media::testing {
namespace {

constexpr LONG kReconnectRequest = EC_USER + 1;

using FilterGraphTest = GraphFixture;

// A taken name gets a four-digit suffix counting from one: the second "Tee" becomes "Tee 0001" and
// the third "Tee 0002". A null name still yields some non-empty name. Adding a filter that is
// already in the graph is refused with E_INVALIDARG rather than renamed.
TEST_F(FilterGraphTest, AddFilter_MakesTakenNamesUnique) {
  const auto a = source("a", kMp42), b = source("b", kMp42), c = source("c", kMp42), d = source("d", kMp42);
  EXPECT_EQ(graph->AddFilter(a.get(), u"Tee"), S_OK);
  // SUCCEEDED rather than S_OK, because an add that had to rename the filter may answer with a
  // success code other than S_OK.
  EXPECT_TRUE(SUCCEEDED(graph->AddFilter(b.get(), u"Tee")));
  EXPECT_TRUE(SUCCEEDED(graph->AddFilter(c.get(), u"Tee")));
  EXPECT_TRUE(SUCCEEDED(graph->AddFilter(d.get(), nullptr)));
  EXPECT_EQ(a->graphName(), u"Tee");
  EXPECT_EQ(b->graphName(), u"Tee 0001");
  EXPECT_EQ(c->graphName(), u"Tee 0002");
  EXPECT_FALSE(d->graphName().empty());
  EXPECT_EQ(a->graph(), static_cast<IFilterGraph*>(graph.get()));
  // Joining the graph also hands the filter a reference clock, which TestFilter keeps from
  // SetSyncSource.
  EXPECT_TRUE(a->hasClock());
  EXPECT_EQ(graph->AddFilter(a.get(), u"Again"), E_INVALIDARG);

  com::ComPtr<IBaseFilter> found;
  ASSERT_EQ(graph->FindFilterByName(u"Tee 0001", found.put()), S_OK);
  EXPECT_EQ(found.get(), static_cast<IBaseFilter*>(b.get()));
  EXPECT_EQ(graph->FindFilterByName(u"Tee 0003", found.put()), VFW_E_NOT_FOUND);

  // A name freed by removal is given again.
  ASSERT_EQ(graph->RemoveFilter(b.get()), S_OK);
  // Removal calls JoinFilterGraph with no graph, so the filter drops its graph pointer.
  EXPECT_EQ(b->graph(), nullptr);
  const auto e = source("e", kMp42);
  // With "Tee" and "Tee 0002" still taken, the first free suffix is 0001, the one b released.
  EXPECT_TRUE(SUCCEEDED(graph->AddFilter(e.get(), u"Tee")));
  EXPECT_EQ(e->graphName(), u"Tee 0001");
  // a, c, d and e remain, since b was removed.
  EXPECT_EQ(filters().size(), 4u);
}

// Each name is cut to MAX_FILTER_NAME - 1 characters, leaving room for the terminating null. The
// second name still has to differ from the first, so its suffix must fit inside that limit.
TEST_F(FilterGraphTest, LongNamesStayWithinTheFilterNameLimit) {
  const std::u16string longName(200, u'x');
  const auto a = source("a", kMp42), b = source("b", kMp42);
  ASSERT_TRUE(SUCCEEDED(graph->AddFilter(a.get(), longName.c_str())));
  ASSERT_TRUE(SUCCEEDED(graph->AddFilter(b.get(), longName.c_str())));
  EXPECT_EQ(a->graphName().size(), MAX_FILTER_NAME - 1);
  EXPECT_EQ(b->graphName().size(), MAX_FILTER_NAME - 1);
  EXPECT_NE(a->graphName(), b->graphName());
}

// After each removal, Reset restarts the enumerator on the current filter set. Each pass therefore
// takes the first filter still present, and the loop ends when Next finds none.
TEST_F(FilterGraphTest, EnumFilters_ResetSeesRemovals) {
  const auto a = source("a", kMp42), b = renderer("b", kMp42);
  add(a);
  add(b);
  com::ComPtr<IEnumFilters> e;
  ASSERT_EQ(graph->EnumFilters(e.put()), S_OK);
  // Remove every filter the way an owner empties its graph.
  unsigned removed = 0;
  com::ComPtr<IBaseFilter> f;
  ULONG n = 0;
  while (e->Next(1, f.put(), &n) == S_OK) {
    ASSERT_EQ(graph->RemoveFilter(f.get()), S_OK);
    ++removed;
    e->Reset();
  }
  EXPECT_EQ(removed, 2u);
  EXPECT_TRUE(filters().empty());
}

// In each case the output offers only `offered` and the input accepts only `accepted`. Only
// whether `expected` succeeds is compared, not the exact code.
struct DirectCase {
  const char* what;
  com::PinMediaType offered;
  com::PinMediaType accepted;
  HRESULT expected;
};

class DirectConnectTest : public GraphFixture, public ::testing::WithParamInterface<DirectCase> {};

// With no media type given, the graph must try the output's types on the input. Both the major
// type and the subtype have to match.
TEST_P(DirectConnectTest, ConnectDirect_FollowsTheInputsTypes) {
  const auto src = source("src", GetParam().offered);
  const auto sink = renderer("sink", GetParam().accepted);
  add(src);
  add(sink);
  const HRESULT hr = graph->ConnectDirect(src->pin(0), sink->pin(0), nullptr);
  EXPECT_EQ(SUCCEEDED(hr), SUCCEEDED(GetParam().expected)) << GetParam().what << " " << std::hex << hr;
  // A failed connection must leave no peer on the output pin.
  EXPECT_EQ(bool(peerOf(src->pin(0))), SUCCEEDED(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Types, DirectConnectTest,
                         ::testing::Values(DirectCase{"same type", kMp42, kMp42, S_OK},
                                           DirectCase{"other subtype", kMp42, kMp43, VFW_E_NO_ACCEPTABLE_TYPES},
                                           DirectCase{"other major type", kPcm, kRgb, VFW_E_NO_ACCEPTABLE_TYPES}));

// `stranger` is never added, so its pin is outside the graph. Passing the input first must give
// VFW_E_INVALID_DIRECTION. Once connected, even intelligent Connect refuses the pair.
TEST_F(FilterGraphTest, ConnectDirect_RefusesPinsOutsideTheGraphAndWrongDirections) {
  const auto src = source("src", kMp42), sink = renderer("sink", kMp42), stranger = renderer("x", kMp42);
  add(src);
  add(sink);
  EXPECT_TRUE(FAILED(graph->ConnectDirect(src->pin(0), stranger->pin(0), nullptr)));
  EXPECT_EQ(graph->ConnectDirect(sink->pin(0), src->pin(0), nullptr), VFW_E_INVALID_DIRECTION);
  ASSERT_EQ(graph->ConnectDirect(src->pin(0), sink->pin(0), nullptr), S_OK);
  EXPECT_EQ(graph->Connect(src->pin(0), sink->pin(0)), VFW_E_ALREADY_CONNECTED);
}

// Removing the middle filter must undo both of its connections on both ends, and a second removal
// must answer VFW_E_NOT_FOUND.
TEST_F(FilterGraphTest, RemoveFilter_DisconnectsBothEnds) {
  const auto src = source("src", kMp42), mid = transform("mid", kMp42, kRgb), sink = renderer("sink", kRgb);
  add(src);
  add(mid);
  add(sink);
  ASSERT_EQ(graph->ConnectDirect(src->pin(0), mid->pin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(mid->pin(1), sink->pin(0), nullptr), S_OK);
  ASSERT_EQ(graph->RemoveFilter(mid.get()), S_OK);
  EXPECT_FALSE(peerOf(src->pin(0)));
  EXPECT_FALSE(peerOf(sink->pin(0)));
  EXPECT_FALSE(peerOf(mid->pin(0)));
  EXPECT_FALSE(peerOf(mid->pin(1)));
  EXPECT_EQ(graph->RemoveFilter(mid.get()), VFW_E_NOT_FOUND);
}

class GraphStateTest : public GraphFixture {
 protected:
  // src -> mid -> sink
  void SetUp() override {
    GraphFixture::SetUp();
    add(src);
    add(mid);
    add(sink);
    ASSERT_EQ(graph->ConnectDirect(src->pin(0), mid->pin(0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(mid->pin(1), sink->pin(0), nullptr), S_OK);
    // Cleared after connecting, so the log holds only the state changes that each test makes.
    clearStateLog();
  }
  // Returns -1 if GetState never writes the state. The HRESULT goes to `result` when asked for, so
  // a test can tell VFW_S_STATE_INTERMEDIATE from S_OK.
  OAFilterState state(LONG timeoutMs = 0, HRESULT* result = nullptr) {
    OAFilterState s = -1;
    const HRESULT hr = control->GetState(timeoutMs, &s);
    if (result) *result = hr;
    return s;
  }
  // Keeps the label before ':' of each entry ending in ":" + verb, in log order. For example,
  // "sink:Pause" with verb "Pause" yields "sink".
  std::vector<std::string> log(const std::string& verb) {
    std::vector<std::string> picked;
    for (const auto& entry : stateLog())
      if (entry.ends_with(":" + verb)) picked.push_back(entry.substr(0, entry.find(':')));
    return picked;
  }

  const com::ComPtr<TestFilter> src = source("src", kMp42);
  const com::ComPtr<TestFilter> mid = transform("mid", kMp42, kRgb);
  const com::ComPtr<TestFilter> sink = renderer("sink", kRgb);
};

// Run from Stopped pauses every filter before running any. Both passes go downstream first, and
// every filter gets the same nonzero start time.
TEST_F(GraphStateTest, RunPausesFirstAndTellsFiltersDownstreamFirst) {
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_EQ(state(), State_Running);
  const std::vector<std::string> order{"sink", "mid", "src"};
  EXPECT_EQ(log("Pause"), order);
  EXPECT_EQ(log("Run"), order);
  EXPECT_EQ(src->runStart(), sink->runStart());
  EXPECT_GT(src->runStart(), 0);

  ASSERT_EQ(control->Pause(), S_OK);
  EXPECT_EQ(state(), State_Paused);
  ASSERT_EQ(control->Stop(), S_OK);
  EXPECT_EQ(state(), State_Stopped);
  EXPECT_EQ(log("Stop"), order);
  // Stopping an already stopped graph succeeds without calling the filters, so the log stays at
  // three Stop entries.
  EXPECT_EQ(control->Stop(), S_OK);  // already stopped: no new calls
  EXPECT_EQ(log("Stop").size(), 3u);
}

// After a pause, Run moves the start time forward by the time spent paused. REFERENCE_TIME counts
// 100 ns units, so 30 ms is 300,000.
TEST_F(GraphStateTest, ResumeKeepsTheStreamTime) {
  ASSERT_EQ(control->Run(), S_OK);
  const REFERENCE_TIME first = sink->runStart();
  ASSERT_EQ(control->Pause(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_EQ(control->Run(), S_OK);
  // The pause lasted at least 30 ms, so stream time 0 moved at least that far.
  EXPECT_GE(sink->runStart() - first, 300'000);
}

// While the sink's pause is unfinished, a 20 ms GetState reports Paused with
// VFW_S_STATE_INTERMEDIATE. A long timeout waits until completePause and then returns S_OK.
TEST_F(GraphStateTest, GetState_WaitsForAPauseToCompleteWithinTheTimeout) {
  sink->setPauseCompletes(false);
  ASSERT_EQ(control->Pause(), S_OK);
  HRESULT hr = S_OK;
  EXPECT_EQ(state(20, &hr), State_Paused);
  EXPECT_EQ(hr, VFW_S_STATE_INTERMEDIATE);

  // The future from std::async blocks in its destructor, so the completer thread has ended before
  // the test returns.
  auto completer = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sink->completePause();
  });
  EXPECT_EQ(state(10'000, &hr), State_Paused);
  EXPECT_EQ(hr, S_OK);
}

// Run's pause pass fails at mid. The graph then stops all three filters, runs none, and returns
// mid's error.
TEST_F(GraphStateTest, AFailedPauseLeavesTheGraphStopped) {
  mid->setPauseResult(E_OUTOFMEMORY);
  EXPECT_EQ(control->Run(), E_OUTOFMEMORY);
  EXPECT_EQ(state(), State_Stopped);
  EXPECT_TRUE(log("Run").empty());
  EXPECT_EQ(log("Stop").size(), 3u);
}

// The sink holds the source's streaming thread inside end of stream until the sink is stopped.
// Stop must therefore reach the sink first, as the log's first Stop entry checks, so that the
// thread can be joined.
TEST_F(GraphStateTest, StopWhileARendererBlocksItsStreamingThread) {
  sink->setBlockOnEndOfStream(true);
  ASSERT_EQ(control->Run(), S_OK);
  auto stopping = std::async(std::launch::async, [&] { return control->Stop(); });
  const bool stopped = stopping.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Stopping the sink directly frees the blocked thread, so the future's destructor can return.
  if (!stopped) sink->Stop();  // let the test end
  ASSERT_TRUE(stopped) << "Stop deadlocked on the streaming thread";
  EXPECT_EQ(stopping.get(), S_OK);
  EXPECT_EQ(log("Stop").front(), "sink");
}

// Reads every queued event without waiting.
std::vector<LONG> drain(IMediaEventEx* events) {
  std::vector<LONG> codes;
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  // A timeout of 0 makes GetEvent return at once, and any answer other than S_OK ends the loop.
  // Each event's parameters are freed after use.
  while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    codes.push_back(code);
    events->FreeEventParams(code, p1, p2);
  }
  return codes;
}

class GraphEventTest : public GraphFixture {
 protected:
  // Two sources, each with its renderer (video and audio).
  void SetUp() override {
    GraphFixture::SetUp();
    for (const auto& f : {videoSrc, videoSink, audioSrc, audioSink}) add(f);
    ASSERT_EQ(graph->ConnectDirect(videoSrc->pin(0), videoSink->pin(0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(audioSrc->pin(0), audioSink->pin(0), nullptr), S_OK);
  }
  // Waits up to 10 s for each of `expected` events and records the code and param2. It then stops
  // and adds whatever is still queued, so an extra EC_COMPLETE shows up as a size mismatch.
  void runToCompletion(std::size_t expected) {
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    for (std::size_t i = 0; i < expected; ++i) {
      ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 10'000), S_OK);
      received.push_back({code, p2});
    }
    control->Stop();
    for (LONG c : drain(events.get())) received.push_back({c, 0});
  }

  const com::ComPtr<TestFilter> videoSrc = source("vsrc", kRgb), videoSink = renderer("vsink", kRgb);
  const com::ComPtr<TestFilter> audioSrc = source("asrc", kPcm), audioSink = renderer("asink", kPcm);
  std::vector<std::pair<LONG, LONG_PTR>> received;
};

// With default handling, the graph holds each renderer's EC_COMPLETE and posts a single one only
// after both renderers have completed.
TEST_F(GraphEventTest, DefaultHandling_OneCompleteWhenEveryRendererCompleted) {
  runToCompletion(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, EC_COMPLETE);
}

// Once default handling is cancelled, each renderer's EC_COMPLETE passes through with param2 set
// to that renderer's IBaseFilter pointer.
TEST_F(GraphEventTest, CancelledDefaultHandling_OneCompletePerRenderer) {
  ASSERT_EQ(events->CancelDefaultHandling(EC_COMPLETE), S_OK);
  runToCompletion(2);
  ASSERT_EQ(received.size(), 2u);
  std::set<LONG_PTR> renderers;
  for (const auto& [code, filter] : received) {
    EXPECT_EQ(code, EC_COMPLETE);
    renderers.insert(filter);
  }
  EXPECT_EQ(renderers, (std::set<LONG_PTR>{reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(videoSink.get())),
                                          reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(audioSink.get()))}));
}

// The event handle is a file descriptor that is readable exactly while the queue holds events. An
// empty queue with a zero timeout makes GetEvent answer E_ABORT.
TEST_F(GraphEventTest, UserEventArrivesThroughThePollableHandle) {
  OAEVENT handle = -1;
  ASSERT_EQ(events->GetEventHandle(&handle), S_OK);
  pollfd pfd{static_cast<int>(handle), POLLIN, 0};
  ASSERT_EQ(poll(&pfd, 1, 0), 0) << "readable with an empty queue";

  // The event is posted from another thread while poll waits up to 10 s on this one.
  std::thread poster([&] { videoSrc->notify(kReconnectRequest, 5, 6); });
  ASSERT_EQ(poll(&pfd, 1, 10'000), 1);
  poster.join();
  LONG code = 0;
  LONG_PTR p1 = 0, p2 = 0;
  ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, kReconnectRequest);
  EXPECT_EQ(p1, 5);
  EXPECT_EQ(p2, 6);
  EXPECT_EQ(events->FreeEventParams(code, p1, p2), S_OK);
  EXPECT_EQ(poll(&pfd, 1, 0), 0) << "still readable after the last event was read";
  EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
}

// The graph exposes its window, video and seeking interfaces even with no renderer. Window and
// video calls answer VFW_E_NOT_CONNECTED, and querying back from any of them returns the graph
// itself.
TEST_F(FilterGraphTest, VideoWindowWithoutARendererAnswersNotConnected) {
  const auto window = graph.as<IVideoWindow>();
  const auto video = graph.as<IBasicVideo>();
  const auto seeking = graph.as<IMediaSeeking>();
  ASSERT_TRUE(window && video && seeking && graph.as<IMediaPosition>());
  LONG width = 1, height = 1;
  EXPECT_EQ(window->get_Width(&width), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(window->put_Owner(0x1234), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(video->GetVideoSize(&width, &height), VFW_E_NOT_CONNECTED);
  LONGLONG position = 0;
  EXPECT_EQ(seeking->GetCurrentPosition(&position), E_NOTIMPL);
  // The parts answer as the graph itself.
  com::ComPtr<IGraphBuilder> back = window.as<IGraphBuilder>();
  EXPECT_EQ(back.get(), graph.get());
}

}  // namespace
}  // namespace platform::media::testing
