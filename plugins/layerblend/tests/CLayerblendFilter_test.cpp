// The overlay mixer in a small graph: sources only connect (their samples
// are pushed into the mixer's pins by the test), the mixer's worker makes
// the frames a renderer keeps.
#include "CLayerblendFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "counting_source.h"
#include "fake_graph.h"
#include "memory_stream.h"
#include "stream_io.h"
#include "video_filter_harness.h"

namespace {

using namespace platform::mediabase::testing;
using namespace video_filter_testing;

constexpr int W = 64, H = 48, AW = 16, AH = 12;

CMediaType rgb565Type(LONG w, LONG h) {
  CMediaType mt = makeRgb24Type(w, h);
  mt.SetSubtype(&MEDIASUBTYPE_RGB565);
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.Format());
  vih->bmiHeader.biBitCount = 16;
  vih->bmiHeader.biSizeImage = DIBSIZE(vih->bmiHeader);
  mt.SetSampleSize(vih->bmiHeader.biSizeImage);
  return mt;
}

class LayerblendGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    HRESULT hr = S_OK;
    graph = adopt(new CFakeGraph());
    filter = adopt(new CLayerblendFilter());
    CountingSourceOptions o;
    o.type = makeRgb24Type(W, H);
    base = adopt(new CCountingSource(&hr, o));
    o.type = makeRgb24Type(AW, AH);
    added = adopt(new CCountingSource(&hr, o));
    o.type = pointerType();
    pointer = adopt(new CCountingSource(&hr, o));
    renderer = adopt(new CFrameRenderer(&hr));
    ASSERT_EQ(hr, S_OK);
    for (CBaseFilter* f : std::initializer_list<CBaseFilter*>{renderer.get(), filter.get(), base.get(), added.get(), pointer.get()})
      ASSERT_EQ(graph->AddFilter(f, u"f"), S_OK);
  }
  void TearDown() override { EXPECT_TRUE(graph->stopThenClear({renderer.get(), filter.get()})); }
  IPin* pin(int n) { return filter->GetPin(n); }
  void connect(bool withPointer = true) {
    ASSERT_EQ(graph->ConnectDirect(base->OutputPin(), pin(0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(added->OutputPin(), pin(1), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(pin(2), renderer->GetPin(0), nullptr), S_OK);
    if (withPointer) {
      ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), pin(3), nullptr), S_OK);
    }
  }
  void run() {
    for (CBaseFilter* f : {static_cast<CBaseFilter*>(renderer.get()), static_cast<CBaseFilter*>(filter.get())}) {
      ASSERT_EQ(f->Pause(), S_OK);
      ASSERT_EQ(f->Run(0), S_OK);
    }
  }
  // Two frames of each video within the presence window.
  void feed(BYTE baseValue, BYTE addedValue) {
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(pusher.push(pin(0), std::vector<BYTE>(W * H * 3, baseValue)), S_OK);
      ASSERT_EQ(pusher.push(pin(1), std::vector<BYTE>(AW * AH * 3, addedValue)), S_OK);
    }
  }
  // Whether the frame shows the added video exactly over the rectangle with
  // top-left (x, y) from the top, and the base elsewhere.
  static bool addedAt(const std::vector<BYTE>& f, int x, int y, BYTE baseValue, BYTE addedValue) {
    if (f.size() != static_cast<std::size_t>(W * H * 3)) return false;
    for (int row = 0; row < H; ++row)
      for (int col = 0; col < W; ++col) {
        const int top = H - 1 - row;
        const bool inside = col >= x && col < x + AW && top >= y && top < y + AH;
        if (f[static_cast<std::size_t>((row * W + col) * 3)] != (inside ? addedValue : baseValue)) return false;
      }
    return true;
  }

  ComPtr<CFakeGraph> graph;
  ComPtr<CLayerblendFilter> filter;
  ComPtr<CCountingSource> base, added, pointer;
  ComPtr<CFrameRenderer> renderer;
  SamplePusher pusher{W * H * 3};
};

TEST_F(LayerblendGraph, Pins_NamesAndIds) {
  EXPECT_EQ(filter->GetPinCount(), 4);
  const std::u16string names[] = {u"Input 0", u"Input 1", u"Output", u"Pointer Input"};
  const std::u16string ids[] = {u"In0", u"In1", u"Out", u"Pointer Input"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(filter->GetPin(i)->PinName(), names[i]);
    IPin* found = nullptr;
    ASSERT_EQ(filter->FindPin(ids[i].c_str(), &found), S_OK);
    EXPECT_EQ(found, static_cast<IPin*>(filter->GetPin(i)));
    found->Release();
  }
  IPin* none = nullptr;
  EXPECT_EQ(filter->FindPin(u"In2", &none), E_OUTOFMEMORY);
  EXPECT_EQ(none, nullptr);
}

TEST_F(LayerblendGraph, Connection_TypesAndOrder) {
  // The output cannot connect before an input.
  EXPECT_TRUE(FAILED(graph->ConnectDirect(pin(2), renderer->GetPin(0), nullptr)));
  // The pointer pin takes only the pointer stream.
  EXPECT_TRUE(FAILED(graph->ConnectDirect(base->OutputPin(), pin(3), nullptr)));
  // A top-down (negative height) frame is refused.
  CMediaType topDown = makeRgb24Type(W, -H);
  EXPECT_EQ(filter->CheckInputType(0, &topDown), E_INVALIDARG);
  CMediaType empty = makeRgb24Type(0, H);
  EXPECT_EQ(filter->CheckInputType(1, &empty), E_INVALIDARG);
  // Both inputs share a pixel format.
  HRESULT hr = S_OK;
  CountingSourceOptions o;
  o.type = rgb565Type(AW, AH);
  auto other = adopt(new CCountingSource(&hr, o));
  ASSERT_EQ(graph->AddFilter(other.get(), u"565"), S_OK);
  ASSERT_EQ(graph->ConnectDirect(base->OutputPin(), pin(0), nullptr), S_OK);
  EXPECT_TRUE(FAILED(graph->ConnectDirect(other->OutputPin(), pin(1), nullptr)));
  ASSERT_EQ(graph->ConnectDirect(pin(2), renderer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), pin(3), nullptr), S_OK);
}

TEST_F(LayerblendGraph, NoBase_PlainBlue) {
  connect();
  run();
  EXPECT_TRUE(renderer->waitForFrame([](const std::vector<BYTE>& f) {
    for (std::size_t i = 0; i + 2 < f.size(); i += 3)
      if (f[i] != 0xFF || f[i + 1] != 0 || f[i + 2] != 0) return false;
    return f.size() == static_cast<std::size_t>(W * H * 3);
  }));
}

TEST_F(LayerblendGraph, AddedVideo_FollowsThePointer) {
  connect();
  run();
  ASSERT_EQ(pusher.push(pin(3), pointerSample(0.5f, 0.25f)), S_OK);
  feed(10, 200);
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return addedAt(f, 32, 12, 10, 200); }));
  ASSERT_EQ(pusher.push(pin(3), pointerSample(0.0f, 0.75f)), S_OK);
  feed(10, 200);
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return addedAt(f, 0, 36, 10, 200); }));
  // Disabled: the configured position; the record keeps following.
  filter->setPosition(40, 2);
  filter->setPointerInDisable(true);
  ASSERT_EQ(pusher.push(pin(3), pointerSample(0.25f, 0.5f)), S_OK);
  feed(10, 200);
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return addedAt(f, 40, 2, 10, 200); }));
  filter->setPointerInDisable(false);
  feed(10, 200);
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return addedAt(f, 16, 24, 10, 200); }));
}

// The added video (the sender's region at the pointer, kept inside its
// picture) is laid over the base moved as little as needed to lie inside it,
// and stays there while the pointer is off the picture.
TEST_F(LayerblendGraph, AddedVideo_KeptInsideAndStaysWhileThePointerIsOff) {
  connect();
  run();
  const struct {
    const char* what;
    float x, y;
    int left, top;
  } cases[] = {
      {"near the bottom-right corner", 0.9f, 0.9f, W - AW, H - AH},
      {"off the left side", -0.5f, 0.5f, W - AW, H - AH},
      {"off the bottom", 0.5f, 1.2f, W - AW, H - AH},
      {"near the top-left corner", 0.01f, 0.01f, 0, 0},
      {"off the top", 0.5f, -0.01f, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(pusher.push(pin(3), pointerSample(c.x, c.y)), S_OK);
    feed(10, 200);
    const int left = c.left, top = c.top;
    EXPECT_TRUE(renderer->waitForFrame([=](const auto& f) { return addedAt(f, left, top, 10, 200); }));
  }
}

// Until the pointer gives its position (no sample yet, or one of other
// fields) the output is the base alone: the added video is the region at a
// pointer not known yet, and drawn anywhere it would show the wrong part of
// the picture.
TEST_F(LayerblendGraph, AddedVideo_NotDrawnUntilThePointerGivesAPosition) {
  connect();
  run();
  auto baseAlone = [](BYTE baseValue) {
    return [baseValue](const std::vector<BYTE>& f) {
      return f.size() == static_cast<std::size_t>(W * H * 3) &&
             std::all_of(f.begin(), f.end(), [&](BYTE b) { return b == baseValue; });
    };
  };
  feed(10, 200);
  EXPECT_TRUE(renderer->waitForFrame(baseAlone(10)));
  ASSERT_EQ(pusher.push(pin(3), pointerSampleWithoutPosition()), S_OK);
  feed(20, 200);
  EXPECT_TRUE(renderer->waitForFrame(baseAlone(20)));
  ASSERT_EQ(pusher.push(pin(3), pointerSample(0.5f, 0.25f)), S_OK);
  feed(10, 200);
  EXPECT_TRUE(renderer->waitForFrame([](const auto& f) { return addedAt(f, 32, 12, 10, 200); }));
}

TEST_F(LayerblendGraph, Pause_EndsTheStreamOnceWhenNoInputIsLeft) {
  connect(false);
  for (IPin* p : {base->OutputPin(), pin(0)}) ASSERT_EQ(graph->Disconnect(p), S_OK);
  run();
  EXPECT_FALSE(graph->waitForEvent(EC_COMPLETE, 200ms)) << "input 1 may still deliver";
  ASSERT_EQ(renderer->Stop(), S_OK);
  ASSERT_EQ(filter->Stop(), S_OK);
  for (IPin* p : {added->OutputPin(), pin(1)}) ASSERT_EQ(graph->Disconnect(p), S_OK);
  run();
  ASSERT_TRUE(graph->waitForEvent(EC_COMPLETE, 2s)) << "nothing will come: end of stream at once";
  ASSERT_EQ(filter->Pause(), S_OK);
  ASSERT_EQ(filter->Run(0), S_OK);
  int complete = 0;
  for (const auto& e : graph->events()) complete += e.code == EC_COMPLETE;
  EXPECT_EQ(complete, 1) << "once until Stop";
}

TEST_F(LayerblendGraph, EndOfStream_OnceEveryConnectedInputEnded) {
  connect();
  run();
  ASSERT_EQ(pin(0)->EndOfStream(), S_OK);
  EXPECT_FALSE(graph->waitForEvent(EC_COMPLETE, 200ms));
  // The pointer pin's end of stream goes nowhere.
  ASSERT_EQ(pin(3)->EndOfStream(), S_OK);
  EXPECT_FALSE(graph->waitForEvent(EC_COMPLETE, 100ms));
  ASSERT_EQ(pin(1)->EndOfStream(), S_OK);
  EXPECT_TRUE(graph->waitForEvent(EC_COMPLETE, 2s));
}

TEST_F(LayerblendGraph, FrameRate_OwnPace) {
  connect();
  filter->setTimestampSource(TimestampSourceOwn);
  filter->setFrameRate(100);  // 16 ms, read back as 62
  int rate = 0;
  filter->getFrameRate(&rate);
  EXPECT_EQ(rate, 62);
  run();
  // Frames come at the worker's pace without any input sample.
  EXPECT_TRUE(renderer->waitForRendered(10, 3s));
}

TEST_F(LayerblendGraph, PointerWhileStopped_Refused) {
  connect();
  EXPECT_EQ(pusher.push(pin(3), pointerSample(0.5f, 0.5f)), VFW_E_WRONG_STATE);
  // A video sample while the output is unconnected is refused as well.
  EXPECT_EQ(pusher.push(pin(0), std::vector<BYTE>(W * H * 3, 1)), VFW_E_WRONG_STATE);
}

TEST(LayerblendSettings, Setters_ClampAsDocumented) {
  auto f = adopt(new CLayerblendFilter());
  int a = 0, b = 0;
  f->setFrameRate(25);
  f->getFrameRate(&a);
  EXPECT_EQ(a, 25);
  f->setFrameRate(0);
  f->getFrameRate(&a);
  EXPECT_EQ(a, 1);
  f->setGridSize(1, 50);
  f->getGridSize(&a, &b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 20);
  f->setGridSize(-3, 6);
  f->getGridSize(&a, &b);
  EXPECT_EQ(a, 20);
  EXPECT_EQ(b, 6);
  f->setMask(3);
  f->getMask(&a);
  EXPECT_EQ(a, 3);
}

ComPtr<IStream> savedSettings(CLayerblendFilter* f) {
  ComPtr<IStream> stream;
  platform::com::newObject<platform::com::MemoryStream>(IID_IStream, stream.putVoid());
  EXPECT_EQ(f->Save(stream.get(), TRUE), S_OK);
  LARGE_INTEGER zero{0};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  return stream;
}

TEST(LayerblendSettings, SaveLoad_RoundTripsElevenFields) {
  auto f = adopt(new CLayerblendFilter());
  f->setTimestampSource(2);
  f->setTimestampZero(true);
  f->setTimestampOffset(-7);
  f->setFrameRate(25);
  f->setMask(2);
  f->setBlending(1);
  f->setPosition(-5, 300);
  f->setPointerInDisable(true);
  f->setGridSize(4, 9);
  EXPECT_EQ(f->IsDirty(), S_OK);
  ULARGE_INTEGER size{};
  f->GetSizeMax(&size);
  EXPECT_EQ(size.QuadPart, 24u + 38u);
  auto stream = savedSettings(f.get());
  ULARGE_INTEGER end{};
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, &end);
  EXPECT_EQ(end.QuadPart, 62u);
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(f->IsDirty(), S_FALSE);

  auto g = adopt(new CLayerblendFilter());
  ASSERT_EQ(g->Load(stream.get()), S_OK);
  int i = 0, j = 0;
  bool b = false;
  g->getTimestampSource(&i);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(g->getTimestampSourceIndex(), -1);
  g->getTimestampZero(&b);
  EXPECT_TRUE(b);
  g->getTimestampOffset(&i);
  EXPECT_EQ(i, -7);
  g->getFrameRate(&i);
  EXPECT_EQ(i, 25);
  g->getMask(&i);
  EXPECT_EQ(i, 2);
  g->getBlending(&i);
  EXPECT_EQ(i, 1);
  g->getPosition(&i, &j);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(j, 300);
  g->getPointerInDisable(&b);
  EXPECT_TRUE(b);
  g->getGridSize(&i, &j);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(j, 9);
}

// Saved fields overwritten at their offsets after the 24-byte stamp.
ComPtr<IStream> patched(CLayerblendFilter* f, std::size_t offset, std::int32_t value, ULONG keep = 62) {
  auto stream = savedSettings(f);
  std::vector<BYTE> bytes(62);
  ULONG read = 0;
  stream->Read(bytes.data(), 62, &read);
  std::memcpy(&bytes[24 + offset], &value, 4);
  ComPtr<IStream> out;
  platform::com::newObject<platform::com::MemoryStream>(IID_IStream, out.putVoid());
  out->Write(bytes.data(), keep, nullptr);
  LARGE_INTEGER zero{0};
  out->Seek(zero, STREAM_SEEK_SET, nullptr);
  return out;
}

TEST(LayerblendSettings, Load_ChecksWhatItReads) {
  auto f = adopt(new CLayerblendFilter());
  auto g = adopt(new CLayerblendFilter());
  int a = 0, b = 0;
  // A frame rate of 0 loads as 1.
  ASSERT_EQ(g->Load(patched(f.get(), 9, 0).get()), S_OK);
  g->getFrameRate(&a);
  EXPECT_EQ(a, 1);
  // A grid of 0 is refused; the grid stays.
  ASSERT_EQ(g->Load(patched(f.get(), 30, 0).get()), S_OK);
  g->getGridSize(&a, &b);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 6);
  // A short stream applies nothing.
  f->setMask(2);
  EXPECT_TRUE(FAILED(g->Load(patched(f.get(), 0, 0, 60).get())));
  g->getMask(&a);
  EXPECT_EQ(a, 0);
}

TEST_F(LayerblendGraph, ReconnectFromSetter_AskedOnceWithoutDeadlock) {
  connect();
  // Another thread holds the filter lock in a setter while this one asks.
  auto done = std::async(std::launch::async, [&] { return filter->setTimestampSource(TimestampSourceOwn); });
  ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(graph->reconnects(), 1);
  filter->setTimestampSource(TimestampSourceOwn);  // unchanged: no request
  EXPECT_EQ(graph->reconnects(), 1);
}

}  // namespace
