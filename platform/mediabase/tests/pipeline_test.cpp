// Filters connected pin to pin without a graph manager: a counting source,
// a copy transform, an in-place transform and a counting renderer, with a
// fake graph for events and a monotonic clock.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "com_ptr.h"
#include "copy_transform.h"
#include "counting_renderer.h"
#include "counting_source.h"
#include "fake_graph.h"
#include "base_input_pin.h"
#include "invert_in_place.h"
#include "test_clock.h"

namespace {

using namespace platform::mediabase::testing;
using platform::com::ComPtr;
using namespace std::chrono_literals;

// Keeps a filter alive with one reference.
template <class T>
ComPtr<T> adopt(T* p) {
  ComPtr<T> ptr(p);
  return ptr;
}

// For the transforms, pin 0 is the input and pin 1 the output.
IPin* pinOf(CBaseFilter* f, int n) { return f->GetPin(n); }

class PipelineTest : public ::testing::Test {
 protected:
  // Makes a fresh graph, clock and four filters, replacing any from an earlier build. hr is
  // checked once, after all the constructors have run, because each of them writes into the same
  // variable.
  void build(CountingSourceOptions options, long skipEvery = 0) {
    HRESULT hr = S_OK;
    graph = adopt(new CFakeGraph());
    clock = adopt(new CTestClock());
    source = adopt(new CCountingSource(&hr, std::move(options)));
    copy = adopt(new CCopyTransform(&hr));
    invert = adopt(new CInvertInPlace(&hr, -1, skipEvery));
    renderer = adopt(new CCountingRenderer(&hr));
    ASSERT_EQ(hr, S_OK);
    // Every filter joins the graph and takes the same clock, so the renderer's sample times refer
    // to the time that run() reads.
    for (CBaseFilter* f : filters()) {
      ASSERT_EQ(graph->AddFilter(f, u"f"), S_OK);
      f->SetSyncSource(clock.get());
    }
  }
  void connectAll() {
    // Links source, copy, invert and renderer. Each transform's input is connected before its
    // output, because a transform's output refuses to connect while its input is unconnected.
    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), pinOf(copy.get(), 0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(pinOf(copy.get(), 1), pinOf(invert.get(), 0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(pinOf(invert.get(), 1), pinOf(renderer.get(), 0), nullptr), S_OK);
  }
  // Downstream first, as a graph does.
  std::vector<CBaseFilter*> filters() { return {renderer.get(), invert.get(), copy.get(), source.get()}; }
  // Filters go from stopped to paused before running, in the downstream-first order of filters().
  void pause() {
    for (CBaseFilter* f : filters()) ASSERT_EQ(f->Pause(), S_OK);
  }
  void run(REFERENCE_TIME delay = 0) {
    // Every filter gets the same start time, the clock's current time plus delay, so stream time
    // zero is that instant.
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    for (CBaseFilter* f : filters()) ASSERT_EQ(f->Run(now + delay), S_OK);
  }
  // Builds, connects and runs a chain whose source ends after `frames`;
  // false when EC_COMPLETE does not come.
  bool playToEnd(long frames, REFERENCE_TIME frameTime = 0, long skipEvery = 0) {
    CountingSourceOptions options;
    options.frames = frames;
    options.frameTime = frameTime;
    build(options, skipEvery);
    connectAll();
    pause();
    run();
    return graph->waitForEvent(EC_COMPLETE, 10s);
  }
  // Stops every filter; false when that did not finish in time.
  bool stop() {
    // Stop runs on another thread. A filter that hangs in Stop then makes stop() return false
    // after 10 s instead of blocking the test.
    auto done = std::async(std::launch::async, [this] {
      for (CBaseFilter* f : filters()) f->Stop();
    });
    return done.wait_for(10s) == std::future_status::ready;
  }
  void TearDown() override {
    // Only tests that built a chain stop it and then clear the fake graph.
    if (graph) {
      EXPECT_TRUE(stop());
      graph->clear();
    }
  }

  ComPtr<CFakeGraph> graph;
  ComPtr<CTestClock> clock;
  ComPtr<CCountingSource> source;
  ComPtr<CCopyTransform> copy;
  ComPtr<CInvertInPlace> invert;
  ComPtr<CCountingRenderer> renderer;
};

TEST_F(PipelineTest, Connect_AcceptedOrRefusedByType) {
  HRESULT hr = S_OK;
  // The chain is built but not connected, so the source's output is free for each attempt.
  build({});
  auto rgb555Copy = adopt(new CCopyTransform(&hr, MEDIASUBTYPE_RGB555));
  auto audioRenderer = adopt(new CCountingRenderer(&hr, MEDIATYPE_Audio));
  IPin* out = source->OutputPin();

  // A copy transform made for RGB555 and a renderer made for audio both refuse the source's RGB24
  // video.
  EXPECT_EQ(out->Connect(pinOf(rgb555Copy.get(), 0), nullptr), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(out->Connect(pinOf(audioRenderer.get(), 0), nullptr), VFW_E_TYPE_NOT_ACCEPTED);
  // A full type the source does not make is refused by the source itself.
  const CMediaType other = makeRgb24Type(32, 32);
  EXPECT_TRUE(FAILED(out->Connect(pinOf(copy.get(), 0), &other)));
  // Same direction.
  EXPECT_EQ(out->Connect(pinOf(copy.get(), 1), nullptr), VFW_E_INVALID_DIRECTION);
  // The transform's output cannot connect before its input.
  EXPECT_TRUE(FAILED(pinOf(copy.get(), 1)->Connect(pinOf(renderer.get(), 0), nullptr)));
  CMediaType rgb = makeRgb24Type(64, 48);
  // Even with a full type given, the output refuses with E_UNEXPECTED while its input is
  // unconnected.
  EXPECT_EQ(pinOf(copy.get(), 1)->Connect(pinOf(renderer.get(), 0), &rgb), E_UNEXPECTED);
  // A partial type that fits.
  CMediaType anyVideo(&MEDIATYPE_Video);
  // Only the major type is given. The source supplies its own full type, which the copy's input
  // then reports as RGB24 at 64x48.
  ASSERT_EQ(out->Connect(pinOf(copy.get(), 0), &anyVideo), S_OK);
  EXPECT_EQ(out->Connect(pinOf(copy.get(), 0), nullptr), VFW_E_ALREADY_CONNECTED);

  AM_MEDIA_TYPE mt{};
  ASSERT_EQ(pinOf(copy.get(), 0)->ConnectionMediaType(&mt), S_OK);
  EXPECT_TRUE(CMediaType(mt) == makeRgb24Type(64, 48));
  FreeMediaType(mt);
  ComPtr<IPin> peer;
  ASSERT_EQ(pinOf(copy.get(), 0)->ConnectedTo(peer.put()), S_OK);
  EXPECT_EQ(peer.get(), out);

  // Each side is disconnected on its own. A second Disconnect on a pin that is no longer connected
  // returns S_FALSE.
  ASSERT_EQ(out->Disconnect(), S_OK);
  ASSERT_EQ(pinOf(copy.get(), 0)->Disconnect(), S_OK);
  EXPECT_EQ(out->Disconnect(), S_FALSE);
}

TEST_F(PipelineTest, Connect_NegotiatesAllocators) {
  build({});
  connectAll();
  // The copy transform asked for one full frame; the in-place transform
  // shares one allocator with the renderer, so it copies nothing.
  auto* copyOut = static_cast<CBaseOutputPin*>(copy->GetPin(1));
  // 64 * 48 * 3 is one 64x48 RGB24 frame, 9216 bytes.
  ALLOCATOR_PROPERTIES props{};
  ASSERT_NE(copyOut->PeekAllocator(), nullptr);
  copyOut->PeekAllocator()->GetProperties(&props);
  EXPECT_GE(props.cBuffers, 1);
  EXPECT_GE(props.cbBuffer, 64 * 48 * 3);
  EXPECT_FALSE(invert->copied());
  auto* inPlaceIn = static_cast<CBaseInputPin*>(invert->GetPin(0));
  auto* rendererIn = static_cast<CBaseInputPin*>(renderer->GetPin(0));
  // Both pins report the same allocator object, which is why copied() is false.
  EXPECT_EQ(inPlaceIn->PeekAllocator(), rendererIn->PeekAllocator());
  auto* sourceOut = static_cast<CBaseOutputPin*>(source->GetPin(0));
  sourceOut->PeekAllocator()->GetProperties(&props);
  EXPECT_GE(props.cBuffers, 2);

  // Connecting while running is refused.
  pause();
  // Once the filters are paused, a pin refuses to disconnect.
  EXPECT_EQ(pinOf(copy.get(), 1)->Disconnect(), VFW_E_NOT_STOPPED);
}

TEST_F(PipelineTest, Stream_TimesFlagsAndDataPassThrough) {
  // Six frames with no frame time, so the samples carry no stream times, only media times.
  ASSERT_TRUE(playToEnd(6));
  const auto records = renderer->records();
  ASSERT_EQ(records.size(), 6u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    const auto n = static_cast<std::int64_t>(i);
    // The number read from each frame comes through inverted, so frame n arrives as ~n: frame 2
    // arrives as -3.
    EXPECT_EQ(r.number, ~n) << "inverted in place";
    EXPECT_EQ(r.length, 64 * 48 * 3);
    EXPECT_EQ(r.timeResult, VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(r.mediaTimeResult, S_OK);
    EXPECT_EQ(r.mediaStart, n);
    EXPECT_EQ(r.mediaStop, n + 1);
    // Even frames are sync points, and only the first frame is marked as a discontinuity.
    EXPECT_EQ(r.syncPoint, i % 2 == 0);
    EXPECT_EQ(r.discontinuity, i == 0);
    EXPECT_FALSE(r.preroll);
  }
  // The renderer's pin recorded the last sample's properties.
  const auto* props = static_cast<CBaseInputPin*>(renderer->GetPin(0))->SampleProps();
  EXPECT_EQ(props->dwSampleFlags, 0u) << "sample 5: odd, continuous, without times";
  EXPECT_EQ(props->lActual, 64 * 48 * 3);
  // One EC_COMPLETE naming the renderer.
  int complete = 0;
  for (const auto& e : graph->events()) {
    if (e.code != EC_COMPLETE) continue;
    ++complete;
    EXPECT_EQ(e.param1, S_OK);
    // param2 carries the renderer's IBaseFilter pointer as a LONG_PTR.
    EXPECT_EQ(e.param2, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(renderer.get())));
  }
  EXPECT_EQ(complete, 1);
}

TEST_F(PipelineTest, Stream_EmptyFillEndsItUnlessTheStreamAsksAgain) {
  struct Row {
    bool endsStream;
    long rendered;
  };
  // Six frames, every third fill empty: the first empty one ends the stream,
  // or the loop asks again and all six come.
  for (const Row& r : {Row{true, 2}, Row{false, 6}}) {
    CountingSourceOptions options;
    options.frames = 6;
    options.emptyEvery = 3;
    options.emptyEndsStream = r.endsStream;
    build(options);
    connectAll();
    pause();
    run();
    ASSERT_TRUE(graph->waitForEvent(EC_COMPLETE, 10s)) << r.endsStream;
    EXPECT_EQ(renderer->rendered(), r.rendered) << r.endsStream;
    EXPECT_EQ(source->delivered(), r.rendered) << r.endsStream;
    // An empty fill must never be reported as an error abort.
    for (const auto& e : graph->events()) EXPECT_NE(e.code, EC_ERRORABORT) << r.endsStream;
    // Each row is stopped and cleared before the next row's build replaces the filters.
    ASSERT_TRUE(stop());
    graph->clear();
  }
}

TEST_F(PipelineTest, Stream_RendersByTheClock) {
  // 200000 units of 100 ns are 20 ms. Frame i spans i * 200000 to (i + 1) * 200000, so frame 3
  // starts at 600000.
  ASSERT_TRUE(playToEnd(4, 200000));  // 20 ms frames
  const auto records = renderer->records();
  ASSERT_EQ(records.size(), 4u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].timeResult, S_OK);
    EXPECT_EQ(records[i].start, static_cast<REFERENCE_TIME>(i) * 200000);
    EXPECT_EQ(records[i].stop, static_cast<REFERENCE_TIME>(i + 1) * 200000);
    // streamTime is when the renderer drew the sample, and it may not be earlier than the sample's
    // start.
    EXPECT_GE(records[i].streamTime, records[i].start) << "rendered before its time";
  }
  const auto* props = static_cast<CBaseInputPin*>(renderer->GetPin(0))->SampleProps();
  // Both times were set, so the flags of the last sample are exactly the two time-valid bits.
  EXPECT_EQ(props->dwSampleFlags, AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
  EXPECT_EQ(props->tStart, 3 * 200000);
  EXPECT_EQ(props->tStop, 4 * 200000);
}

// While paused the renderer holds the first sample: nothing renders, the
// whole chain is blocked behind it, and Stop still returns.
TEST_F(PipelineTest, Stop_WhileRendererHoldsAPausedSample) {
  build({});
  connectAll();
  pause();
  // Pausing alone starts the stream. The renderer reports once it holds a sample, and a GetState
  // with no timeout then returns S_OK with State_Paused.
  ASSERT_TRUE(renderer->waitForPausedSample(5s));
  FILTER_STATE state;
  EXPECT_EQ(renderer->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(renderer->rendered(), 0);
  // Stop has to release the held sample and the upstream threads blocked behind it, or stop()
  // times out.
  EXPECT_TRUE(stop());
  // And it runs again after the stop.
  pause();
  run();
  EXPECT_TRUE(renderer->waitForRendered(5, 10s));
}

TEST_F(PipelineTest, Stop_WhileRendererWaitsForAFarTime) {
  CountingSourceOptions options;
  // 36,000,000,000 units of 100 ns are 3600 s, so frame 1 is due an hour after the start and the
  // renderer sits waiting on the clock for it.
  options.frameTime = 36000000000;  // one hour per frame
  build(options);
  connectAll();
  pause();
  run();
  ASSERT_TRUE(renderer->waitForRendered(1, 5s));  // frame 0 is due at once
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(renderer->rendered(), 1);
  // Stop must break that wait instead of waiting out the hour.
  EXPECT_TRUE(stop());
}

TEST_F(PipelineTest, EndOfStream_WhilePausedCompletesOnRun) {
  CountingSourceOptions options;
  // With zero frames, the source ends the stream before sending any sample.
  options.frames = 0;
  build(options);
  connectAll();
  pause();
  FILTER_STATE state;
  // No EC_COMPLETE is posted while paused. GetState then returns S_OK within its 1000 ms timeout.
  EXPECT_FALSE(graph->waitForEvent(EC_COMPLETE, 100ms));
  EXPECT_EQ(renderer->GetState(1000, &state), S_OK) << "end of stream makes a paused renderer ready";
  run();
  // Running the chain then posts the completion.
  EXPECT_TRUE(graph->waitForEvent(EC_COMPLETE, 5s));
}

TEST_F(PipelineTest, Transform_SkippedFramesAreNotDelivered) {
  // skipEvery 3 drops every third sample, here frames 2 and 5, which leaves 0, 1, 3 and 4.
  // Inverting each number back recovers the frame index.
  ASSERT_TRUE(playToEnd(6, 0, 3));
  std::vector<std::int64_t> numbers;
  for (const auto& r : renderer->records()) numbers.push_back(~r.number);
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{0, 1, 3, 4}));
  int qualityChanges = 0;
  // Two frames are skipped, yet EC_QUALITY_CHANGE must be posted only once.
  for (const auto& e : graph->events()) qualityChanges += e.code == EC_QUALITY_CHANGE;
  EXPECT_EQ(qualityChanges, 1);
}

// Read-only upstream buffers are copied before the in-place transform
// changes them, into buffers of another allocator.
TEST_F(PipelineTest, InPlace_CopiesReadOnlyBuffers) {
  CountingSourceOptions options;
  options.frames = 3;
  options.readOnly = true;
  build(options);
  // The source connects straight to invert, with no copy transform in between. The in-place filter
  // then reports copied() as true before any sample flows.
  ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), pinOf(invert.get(), 0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pinOf(invert.get(), 1), pinOf(renderer.get(), 0), nullptr), S_OK);
  EXPECT_TRUE(invert->copied());
  pause();
  run();
  ASSERT_TRUE(graph->waitForEvent(EC_COMPLETE, 10s));
  const auto records = renderer->records();
  ASSERT_EQ(records.size(), 3u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Each frame is still inverted exactly once after being copied.
    EXPECT_EQ(records[i].number, ~static_cast<std::int64_t>(i));
    EXPECT_EQ(records[i].length, 64 * 48 * 3);
    EXPECT_EQ(records[i].mediaStart, static_cast<LONGLONG>(i)) << "properties copied with the data";
  }
}

TEST_F(PipelineTest, Flush_DropsTheHeldSample) {
  build({});
  connectAll();
  pause();
  // The renderer holds frame 0 while paused.
  ASSERT_TRUE(renderer->waitForPausedSample(5s));
  IPin* in = pinOf(renderer.get(), 0);
  // Flushing the renderer's input drops the held sample, so nothing is rendered afterwards.
  EXPECT_EQ(in->BeginFlush(), S_OK);
  EXPECT_EQ(in->EndFlush(), S_OK);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(renderer->rendered(), 0);
}

TEST_F(PipelineTest, Pins_FoundByIdAndEnumerated) {
  build({});
  ComPtr<IPin> pin;
  // Pins are found by their ids, In and Out for the copy transform. The name XForm In is not an
  // id, so it is not found.
  EXPECT_EQ(copy->FindPin(u"In", pin.put()), S_OK);
  EXPECT_EQ(pin.get(), pinOf(copy.get(), 0));
  EXPECT_EQ(copy->FindPin(u"Out", pin.put()), S_OK);
  EXPECT_EQ(copy->FindPin(u"XForm In", pin.put()), VFW_E_NOT_FOUND);
  EXPECT_EQ(renderer->FindPin(u"In", pin.put()), S_OK);

  PIN_INFO info{};
  ASSERT_EQ(pinOf(invert.get(), 1)->QueryPinInfo(&info), S_OK);
  EXPECT_EQ(std::u16string(info.achName), u"Output");
  EXPECT_EQ(info.dir, PINDIR_OUTPUT);
  // The filter pointer in PIN_INFO comes with a reference that the caller must release.
  info.pFilter->Release();

  ComPtr<IEnumPins> pins;
  ASSERT_EQ(copy->EnumPins(pins.put()), S_OK);
  IPin* got[3] = {};
  ULONG fetched = 0;
  // Asking a two-pin filter for three pins returns S_FALSE with two fetched, and each fetched pin
  // is released.
  EXPECT_EQ(pins->Next(3, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  for (ULONG i = 0; i < fetched; ++i) got[i]->Release();

  ComPtr<IEnumMediaTypes> types;
  ASSERT_EQ(source->OutputPin()->EnumMediaTypes(types.put()), S_OK);
  AM_MEDIA_TYPE* mt = nullptr;
  // The source offers exactly one type, RGB24 at 64x48, so a second Next finds none.
  ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
  EXPECT_TRUE(CMediaType(*mt) == makeRgb24Type(64, 48));
  DeleteMediaType(mt);
  EXPECT_EQ(types->Next(1, &mt, nullptr), S_FALSE);
}

// A transform with a third pin, "Side", that it does not look up itself.
class CSidePin : public CBaseInputPin {
 public:
  // Accepts any media type; the pin only has to exist so that it can be found by its id.
  CSidePin(CBaseFilter* filter, CCritSec* lock, HRESULT* hr) : CBaseInputPin("side", filter, lock, hr, u"Side") {}
  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
};

class CSideTransform : public CCopyTransform {
 public:
  explicit CSideTransform(HRESULT* hr) : CCopyTransform(hr), _side(this, &m_csFilter, hr) {}
  // Adds pin index 2 while keeping pins 0 and 1 from the copy transform.
  int GetPinCount() override { return 3; }
  CBasePin* GetPin(int n) override { return n == 2 ? &_side : CCopyTransform::GetPin(n); }

 private:
  CSidePin _side;
};

TEST(TransformFindPin, FallsBackToTheIdsOfAddedPins) {
  HRESULT hr = S_OK;
  auto filter = adopt(new CSideTransform(&hr));
  ASSERT_EQ(hr, S_OK);
  ComPtr<IPin> pin;
  EXPECT_EQ(filter->FindPin(u"Side", pin.put()), S_OK);
  EXPECT_EQ(pin.get(), pinOf(filter.get(), 2));
  EXPECT_EQ(filter->FindPin(u"Out", pin.put()), S_OK);
  EXPECT_EQ(pin.get(), pinOf(filter.get(), 1));
  // Ids must match in full: Sid, a prefix of Side, is not found, and the out pointer, which held
  // Out before, is set to null.
  EXPECT_EQ(filter->FindPin(u"Sid", pin.put()), VFW_E_NOT_FOUND);
  EXPECT_EQ(pin.get(), nullptr);
}

TEST_F(PipelineTest, Seeking_IsPassedUpstream) {
  build({});
  connectAll();
  // Nothing upstream answers seeking: the pass-through says so instead of failing hard.
  ComPtr<IMediaSeeking> seeking;
  // The renderer offers IMediaSeeking even though nothing upstream can seek.
  ASSERT_EQ(renderer->QueryInterface(IID_IMediaSeeking, seeking.putVoid()), S_OK);
  LONGLONG duration = 0;
  EXPECT_EQ(seeking->GetDuration(&duration), E_NOTIMPL);
  ComPtr<IMediaPosition> position;
  // The copy transform's output pin offers IMediaPosition.
  ASSERT_EQ(pinOf(copy.get(), 1)->QueryInterface(IID_IMediaPosition, position.putVoid()), S_OK);
  // The pass-through is part of its owner: it answers the owner's interfaces.
  ComPtr<IPin> back;
  EXPECT_EQ(position->QueryInterface(IID_IPin, back.putVoid()), S_OK);
}

}  // namespace
