/*
 * Tests vzGraphManager by building small graphs from test filters: the suite registers two
 * transform classes and a splitter, both as registry entries and as local class factories, so that
 * indirect connections have chains to find. Each test gets a fresh manager whose status and
 * inserted-filter callbacks both feed one Recorder. The test then adds wrapped filters, connects
 * them, and checks state changes, events and inserted chains. SetUp must initialize COM before
 * creating the manager, and TearDown stops, empties and shuts the manager down before COM is
 * uninitialized.
 */
#include "vzGraphManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "class_registry.h"
#include "media.h"
#include "pin_utils.h"
#include "runtime.h"
#include "test_filters.h"
#include "test_wrap.h"

namespace {

namespace com = platform::com;
using namespace platform::media::testing;
using graphery::testing::wrap;
using namespace std::chrono_literals;

// A converts to B and B to C through the two decoders, S feeds the splitter, and no registered
// filter turns X into C.
constexpr GUID kTypeA = com::guid("{3B0C9C10-5A1E-4C6B-9F7E-1A2B3C4D5E01}");
constexpr GUID kTypeB = com::guid("{3B0C9C10-5A1E-4C6B-9F7E-1A2B3C4D5E02}");
constexpr GUID kTypeC = com::guid("{3B0C9C10-5A1E-4C6B-9F7E-1A2B3C4D5E03}");
constexpr GUID kTypeS = com::guid("{3B0C9C10-5A1E-4C6B-9F7E-1A2B3C4D5E04}");
constexpr GUID kTypeX = com::guid("{3B0C9C10-5A1E-4C6B-9F7E-1A2B3C4D5E05}");
const com::PinMediaType kA{MEDIATYPE_Video, kTypeA};
const com::PinMediaType kB{MEDIATYPE_Video, kTypeB};
const com::PinMediaType kC{MEDIATYPE_Video, kTypeC};
const com::PinMediaType kS{MEDIATYPE_Stream, kTypeS};
const com::PinMediaType kX{MEDIATYPE_Audio, kTypeX};

constexpr CLSID kDecoderAB = com::guid("{8E1F0A20-1111-4A6B-9F7E-000000000001}");
constexpr CLSID kDecoderBC = com::guid("{8E1F0A20-1111-4A6B-9F7E-000000000002}");
constexpr CLSID kSplitter = com::guid("{8E1F0A20-1111-4A6B-9F7E-000000000003}");

// Builds one registration pin record that carries a single media type.
com::PinInfo pinEntry(const char* name, bool output, com::PinMediaType type) {
  com::PinInfo pin;
  pin.name = name;
  pin.output = output;
  pin.mediaTypes = {type};
  return pin;
}

// What the two callbacks saw, with the threads they ran on.
struct Recorder {
  // Guards the status vectors and pairs with `changed`; the inserted vectors are written by
  // filtersInserted without it and are read only on the thread that made the connect call.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> kinds;
  std::vector<std::pair<intptr_t, intptr_t>> params;
  std::vector<std::thread::id> statusThreads;
  std::vector<std::vector<IBaseFilter*>> inserted;
  std::vector<std::vector<std::string>> insertedNames;
  std::vector<std::thread::id> insertedThreads;

  // Plain callback matched to the manager's status signature; `user` is the Recorder passed in
  // SetUp, and each event stores its kind, both pointers as integers and the calling thread, then
  // wakes waiters.
  static void status(int kind, void* p1, void* p2, void* user) {
    auto* self = static_cast<Recorder*>(user);
    std::lock_guard guard(self->lock);
    self->kinds.push_back(kind);
    self->params.emplace_back(reinterpret_cast<intptr_t>(p1), reinterpret_cast<intptr_t>(p2));
    self->statusThreads.push_back(std::this_thread::get_id());
    self->changed.notify_all();
  }
  // Makes one entry per call, copying each wrapper's base filter and name while the array is still
  // valid.
  static void filtersInserted(const koObjectPtr<vzFilter>* filters, unsigned count, void* user) {
    auto* self = static_cast<Recorder*>(user);
    std::vector<IBaseFilter*> list;
    std::vector<std::string> names;
    for (unsigned i = 0; i < count; ++i) {
      list.push_back(filters[i]->getBaseFilter());
      names.push_back(filters[i]->getName().c_str());
    }
    self->inserted.push_back(list);
    self->insertedNames.push_back(names);
    self->insertedThreads.push_back(std::this_thread::get_id());
  }
  // Returns false after five seconds rather than blocking, so a missing event fails the ASSERT
  // instead of hanging the test.
  bool waitForEvents(std::size_t n) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, 5s, [&] { return kinds.size() >= n; });
  }
};

// The filter behind one inserted wrapper, by its label.
std::string labelOf(IBaseFilter* filter) {
  // QueryFilterInfo returns an AddRef'd graph pointer, which is released here; the name is the
  // label the factory gave the TestFilter.
  FILTER_INFO info{};
  filter->QueryFilterInfo(&info);
  if (info.pGraph) info.pGraph->Release();
  return platform::media::toUtf8(info.achName);
}

class GraphManager : public ::testing::Test {
 protected:
  // Runs once per suite; the merits and pin types registered here are what the manager's chain
  // search sees.
  static void SetUpTestSuite() {
    registerTransform(kDecoderAB, "Decoder AB", kA, kB, 0x600000);
    registerTransform(kDecoderBC, "Decoder BC", kB, kC, 0x500000);
    // A splitter of a stream into a side output (X) and the main one (A).
    ASSERT_EQ(com::registerFilter(com::FilterInfo(kSplitter, "Splitter", 0x600000,
                                                  {pinEntry("In", false, kS), pinEntry("Side", true, kX),
                                                   pinEntry("Main", true, kA)})),
              S_OK);
    // Pins match the registration in the same order: In, Side, Main. The Main output is what the
    // AB decoder picks up.
    com::ComPtr<IClassFactory> factory(new TestFilterFactory([] {
      return new TestFilter("Splitter", TestFilter::Role::Plain,
                            {{u"In", PINDIR_INPUT, {kS}}, {u"Side", PINDIR_OUTPUT, {kX}}, {u"Main", PINDIR_OUTPUT, {kA}}},
                            kSplitter);
    }));
    // The cookie is kept so that TearDownTestSuite can revoke the class.
    cookies().push_back(com::registerLocalClass(kSplitter, factory.get()));
  }
  static void TearDownTestSuite() {
    // Clearing the list lets a repeated suite run start with no stale cookies.
    for (DWORD c : cookies()) com::revokeLocalClass(c);
    cookies().clear();
  }
  static void registerTransform(const CLSID& clsid, const char* name, com::PinMediaType in, com::PinMediaType out,
                                DWORD merit) {
    // The registry entry and the factory must declare the same pins, or the manager would pick a
    // filter that cannot connect.
    ASSERT_EQ(com::registerFilter(com::FilterInfo(clsid, name, merit, {pinEntry("In", false, in), pinEntry("Out", true, out)})),
              S_OK);
    // Copied so that the by-value lambda owns the label after the caller's string goes away.
    std::string label = name;
    com::ComPtr<IClassFactory> factory(new TestFilterFactory([=] {
      return new TestFilter(label, TestFilter::Role::Plain, {{u"In", PINDIR_INPUT, {in}}, {u"Out", PINDIR_OUTPUT, {out}}},
                            clsid);
    }));
    cookies().push_back(com::registerLocalClass(clsid, factory.get()));
  }
  // A function-local static shared by the suite's static setup and teardown.
  static std::vector<DWORD>& cookies() {
    static std::vector<DWORD> list;
    return list;
  }

  void SetUp() override {
    CoInitialize(nullptr);
    // The Recorder is the user pointer for both callbacks, so it must outlive the manager.
    manager = new vzGraphManager(&Recorder::status, &recorder, &Recorder::filtersInserted, &recorder);
    ASSERT_TRUE(manager->initialize(true));
  }
  // The order matters: stop the graph, drop its filters, then shut down while COM is still
  // initialized.
  void TearDown() override {
    if (manager) {
      manager->stop();
      manager->removeAllFilters();
      manager->shutdown();
    }
    manager = nullptr;
    CoUninitialize();
  }

  // Declared before `manager`, so it is destroyed after it and the callbacks never reach a
  // destroyed Recorder.
  Recorder recorder;
  koObjectPtr<vzGraphManager> manager;
};

// Each transition reports false when the graph is already in that state, including stop on a
// freshly built graph.
TEST_F(GraphManager, RunStatesAreRefusedWhenAlreadyThere) {
  auto src = wrap(makeFilter("src", TestFilter::Role::Source, {{u"Out", PINDIR_OUTPUT, {kC}}}), "Source");
  auto sink = wrap(makeFilter("sink", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kC}}}), "Sink");
  manager->addFilter(src);
  manager->addFilter(sink);
  ASSERT_TRUE(manager->connectFilterDirect(src, 0, sink, 0));

  EXPECT_EQ(manager->getStatus(), vzGraphManager::StatusStopped);
  EXPECT_FALSE(manager->stop());
  EXPECT_TRUE(manager->pause());
  EXPECT_FALSE(manager->pause());
  EXPECT_EQ(manager->getStatus(), vzGraphManager::StatusPaused);
  EXPECT_TRUE(manager->start());
  EXPECT_FALSE(manager->start());
  EXPECT_EQ(manager->getStatus(), vzGraphManager::StatusRunning);
  EXPECT_TRUE(manager->stop());
  EXPECT_EQ(manager->getStatus(), vzGraphManager::StatusStopped);
}

// The renderer's pause result makes start fail and leaves the status at stopped; once the result
// is reset, the same start succeeds.
TEST_F(GraphManager, AFailedStartCanBeTriedAgain) {
  auto filter = makeFilter("sink", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kC}}});
  auto sink = wrap(filter, "Sink");
  manager->addFilter(sink);
  filter->setPauseResult(E_FAIL);
  EXPECT_FALSE(manager->start());
  EXPECT_EQ(manager->getStatus(), vzGraphManager::StatusStopped);
  filter->setPauseResult(S_OK);
  EXPECT_TRUE(manager->start());
  EXPECT_EQ(manager->getStatus(), vzGraphManager::StatusRunning);
}

// Each renderer reports one stream completion after start, giving two events; the audio renderer's
// notification then arrives as a third event carrying 5 and 6.
TEST_F(GraphManager, EveryStreamCompletionAndReconnectReachTheEventThread) {
  auto src = wrap(makeFilter("src", TestFilter::Role::Source,
                             {{u"Video", PINDIR_OUTPUT, {kC}}, {u"Audio", PINDIR_OUTPUT, {kX}}}),
                  "Source");
  auto video = wrap(makeFilter("video", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kC}}}), "Video");
  auto audioFilter = makeFilter("audio", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kX}}});
  auto audio = wrap(audioFilter, "Audio");
  manager->addFilter(src);
  manager->addFilter(video);
  manager->addFilter(audio);
  EXPECT_EQ(manager->getNumFilters(), 3u);
  ASSERT_TRUE(manager->connectFilterDirect(src, 0, video, 0));
  ASSERT_TRUE(manager->connectFilterDirect(src, 1, audio, 0));

  ASSERT_TRUE(manager->start());
  ASSERT_TRUE(recorder.waitForEvents(2));
  ASSERT_EQ(audioFilter->notify(0x8001, 5, 6), S_OK);
  ASSERT_TRUE(recorder.waitForEvents(3));
  // The short sleep lets any extra event show up before the count is checked.
  std::this_thread::sleep_for(50ms);  // nothing further arrives

  // Held because the event thread could still be writing.
  std::lock_guard guard(recorder.lock);
  ASSERT_EQ(recorder.kinds.size(), 3u);
  EXPECT_EQ(recorder.kinds[0], GraphStreamComplete);
  EXPECT_EQ(recorder.kinds[1], GraphStreamComplete);
  EXPECT_EQ(recorder.kinds[2], GraphReconnectRequest);
  EXPECT_EQ(recorder.params[2], std::make_pair(intptr_t{5}, intptr_t{6}));
  // Status callbacks come from a thread other than the test's own.
  for (auto id : recorder.statusThreads) EXPECT_NE(id, std::this_thread::get_id());
}

// A to C needs Decoder AB then Decoder BC; one callback reports both in upstream order, unnamed
// ("-"), on the calling thread, so 2 + 2 filters are in the graph.
TEST_F(GraphManager, IndirectConnectionReportsTheInsertedChainUpstreamFirst) {
  auto src = wrap(makeFilter("src", TestFilter::Role::Source, {{u"Out", PINDIR_OUTPUT, {kA}}}), "Source");
  auto sink = wrap(makeFilter("sink", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kC}}}), "Sink");
  manager->addFilter(src);
  manager->addFilter(sink);
  ASSERT_TRUE(manager->connectFilterIndirect(src, 0, sink, 0));

  ASSERT_EQ(recorder.inserted.size(), 1u);
  ASSERT_EQ(recorder.inserted[0].size(), 2u);
  EXPECT_EQ(labelOf(recorder.inserted[0][0]), "Decoder AB");
  EXPECT_EQ(labelOf(recorder.inserted[0][1]), "Decoder BC");
  EXPECT_EQ(recorder.insertedNames[0], (std::vector<std::string>{"-", "-"}));
  EXPECT_EQ(recorder.insertedThreads[0], std::this_thread::get_id());
  EXPECT_EQ(manager->getNumFilters(), 4u);
  EXPECT_TRUE(manager->start());
}

// S to B goes through Splitter (Main gives A), then Decoder AB gives B; both are reported, and
// Side (X) stays unconnected.
TEST_F(GraphManager, IndirectConnectionThroughABranchingSplitterReportsEveryInsertedFilter) {
  auto src = wrap(makeFilter("src", TestFilter::Role::Source, {{u"Out", PINDIR_OUTPUT, {kS}}}), "File");
  auto sink = wrap(makeFilter("sink", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kB}}}), "Sink");
  manager->addFilter(src);
  manager->addFilter(sink);
  ASSERT_TRUE(manager->connectFilterIndirect(src, 0, sink, 0));
  ASSERT_EQ(recorder.inserted.size(), 1u);
  ASSERT_EQ(recorder.inserted[0].size(), 2u);
  EXPECT_EQ(labelOf(recorder.inserted[0][0]), "Splitter");
  EXPECT_EQ(labelOf(recorder.inserted[0][1]), "Decoder AB");
}

// The output type is accepted as it is, so the indirect connect links directly and the callback
// never runs.
TEST_F(GraphManager, DirectlyAcceptedOutputInsertsNothing) {
  auto src = wrap(makeFilter("src", TestFilter::Role::Source, {{u"Out", PINDIR_OUTPUT, {kC}}}), "Source");
  auto sink = wrap(makeFilter("sink", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kC}}}), "Sink");
  manager->addFilter(src);
  manager->addFilter(sink);
  EXPECT_TRUE(manager->connectFilterIndirect(src, 0, sink, 0));
  EXPECT_TRUE(recorder.inserted.empty());
  EXPECT_TRUE(src->isOutputConnected(0));
  EXPECT_FALSE(src->isOutputConnected(1));

  // Following the connection gives a new plain wrapper each time.
  koObjectPtr<vzFilter> down1 = src->getDownStreamFilter(0);
  // Each call makes a new wrapper around the same downstream base filter, named "-" rather than
  // the sink's name.
  koObjectPtr<vzFilter> down2 = src->getDownStreamFilter(0);
  ASSERT_TRUE(down1 && down2);
  EXPECT_NE(down1.get(), down2.get());
  EXPECT_EQ(down1->getBaseFilter(), sink->getBaseFilter());
  EXPECT_STREQ(down1->getName().c_str(), "-");
  EXPECT_EQ(sink->getUpStreamFilter(0)->getBaseFilter(), src->getBaseFilter());
  EXPECT_TRUE(src->getDownStreamFilter(1) == nullptr);

  // The 99 sentinels show that disconnectFilter writes back the pin indices it broke, here 0 and
  // 0.
  unsigned out = 99, in = 99;
  EXPECT_TRUE(manager->disconnectFilter(src, out, sink, in));
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(in, 0u);
  EXPECT_FALSE(sink->isInputConnected(0));
  EXPECT_FALSE(manager->disconnectFilter(nullptr, out, sink, in));
}

// X has no chain to C; index 1 is past the source's single pin; and a direct link fails on the
// type mismatch.
TEST_F(GraphManager, NoChainMeansFalse) {
  auto src = wrap(makeFilter("src", TestFilter::Role::Source, {{u"Out", PINDIR_OUTPUT, {kX}}}), "Source");
  auto sink = wrap(makeFilter("sink", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kC}}}), "Sink");
  manager->addFilter(src);
  manager->addFilter(sink);
  EXPECT_FALSE(manager->connectFilterIndirect(src, 0, sink, 0));
  EXPECT_FALSE(manager->connectFilterIndirect(src, 1, sink, 0));  // no such pin
  EXPECT_FALSE(manager->connectFilterDirect(src, 0, sink, 0));
  EXPECT_TRUE(recorder.inserted.empty());
}

TEST_F(GraphManager, RemovingFiltersDisconnectsThem) {
  auto src = wrap(makeFilter("src", TestFilter::Role::Source, {{u"Out", PINDIR_OUTPUT, {kC}}}), "Source");
  auto sink = wrap(makeFilter("sink", TestFilter::Role::Renderer, {{u"In", PINDIR_INPUT, {kC}}}), "Sink");
  manager->addFilter(src);
  manager->addFilter(sink);
  ASSERT_TRUE(manager->connectFilterDirect(src, 0, sink, 0));
  // Removing one end breaks the link on the other filter, and the count falls from 2 to 1, then to
  // 0.
  manager->removeFilter(sink);
  EXPECT_FALSE(src->isOutputConnected(0));
  EXPECT_EQ(manager->getNumFilters(), 1u);
  manager->removeAllFilters();
  EXPECT_EQ(manager->getNumFilters(), 0u);
}

TEST_F(GraphManager, VideoWindowWithoutRendererGivesTheFailureValues) {
  // Starting from 5 proves each getter overwrites its outputs even with no renderer in the graph.
  int left = 5, top = 5;
  unsigned width = 5, height = 5;
  manager->getVideoWindowPosition(left, top);
  EXPECT_EQ(std::make_pair(left, top), std::make_pair(0, 0));
  manager->getVideoWindowSize(width, height);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(1u, 1u));
  manager->getVideoWindowResolution(width, height);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(0u, 0u));
  EXPECT_EQ(manager->getVideoWindowOwner(), HWND{0});
  EXPECT_FALSE(manager->getVideoWindowVisible());
  EXPECT_EQ(manager->getVideoWindowStyle(), 0);
}

TEST(GraphManagerLifecycle, NothingRunsBeforeInitializeOrAfterShutdown) {
  // Null callbacks are accepted; before initialize, start and pause fail, and after shutdown start
  // fails again while a second shutdown still returns true.
  koObjectPtr<vzGraphManager> manager(new vzGraphManager(nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(manager->start());
  EXPECT_FALSE(manager->pause());
  EXPECT_EQ(manager->getNumFilters(), 0u);
  ASSERT_TRUE(manager->initialize(false));
  EXPECT_TRUE(manager->shutdown());
  EXPECT_FALSE(manager->start());
  EXPECT_TRUE(manager->shutdown());
}

}  // namespace
