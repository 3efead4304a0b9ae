// The non-linear zoom in a small graph: samples are pushed into its input,
// the renderer keeps the frames it delivers.
#include "CBulgelensFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "counting_source.h"
#include "fake_graph.h"
#include "memory_stream.h"
#include "video_filter_harness.h"

namespace {

using namespace platform::mediabase::testing;
using namespace video_filter_testing;

// Bytes from one row of a w pixels wide frame to the next: padded to 4, as a DIB's.
std::size_t strideOf(int w) { return static_cast<std::size_t>((w * 3 + 3) / 4 * 4); }

// A frame whose pixels name their coordinates (x in the low 12 bits, the
// buffer row above), its rows padded.
std::vector<BYTE> coordinateFrame(int w, int h) {
  std::vector<BYTE> f(strideOf(w) * static_cast<std::size_t>(h), 0xEE);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x);
      BYTE* p = &f[strideOf(w) * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 3];
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
    }
  return f;
}

std::pair<int, int> sourceAt(const std::vector<BYTE>& f, int w, int x, int y) {
  const BYTE* p = &f[static_cast<std::size_t>((y * w + x) * 3)];
  const std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16;
  return {static_cast<int>(v & 0xFFF), static_cast<int>(v >> 12)};
}

class BulgelensGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    HRESULT hr = S_OK;
    graph = adopt(new CFakeGraph());
    filter = adopt(new CBulgelensFilter());
    CountingSourceOptions o;
    o.type = makeRgb24Type(IW, IH);
    video = adopt(new CCountingSource(&hr, o));
    o.type = pointerType();
    pointer = adopt(new CCountingSource(&hr, o));
    renderer = adopt(new CFrameRenderer(&hr));
    ASSERT_EQ(hr, S_OK);
    for (CBaseFilter* f : std::initializer_list<CBaseFilter*>{renderer.get(), filter.get(), video.get(), pointer.get()})
      ASSERT_EQ(graph->AddFilter(f, u"f"), S_OK);
  }
  void TearDown() override { EXPECT_TRUE(graph->stopThenClear({renderer.get(), filter.get()})); }
  IPin* pin(int n) { return filter->GetPin(n); }
  // A source of `width` x `height` frames to connect in place of the 320 x 240 one.
  CCountingSource* sourceOf(int width, int height) {
    HRESULT hr = S_OK;
    CountingSourceOptions o;
    o.type = makeRgb24Type(width, height);
    sources.push_back(adopt(new CCountingSource(&hr, o)));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(graph->AddFilter(sources.back().get(), u"f"), S_OK);
    return sources.back().get();
  }
  void connectAndRun(int outputCode, CCountingSource* source = nullptr) {
    filter->setOutputVideoResolution(outputCode);
    ASSERT_EQ(graph->ConnectDirect((source ? source : video.get())->OutputPin(), pin(0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(pin(1), renderer->GetPin(0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), pin(2), nullptr), S_OK);
    for (CBaseFilter* f : {static_cast<CBaseFilter*>(renderer.get()), static_cast<CBaseFilter*>(filter.get())}) {
      ASSERT_EQ(f->Pause(), S_OK);
      ASSERT_EQ(f->Run(0), S_OK);
    }
  }
  static constexpr int IW = 320, IH = 240;
  ComPtr<CFakeGraph> graph;
  ComPtr<CBulgelensFilter> filter;
  ComPtr<CCountingSource> video, pointer;
  std::vector<ComPtr<CCountingSource>> sources;
  ComPtr<CFrameRenderer> renderer;
  SamplePusher pusher{IW * IH * 3};
};

TEST_F(BulgelensGraph, Pins_NamesAndIds) {
  EXPECT_EQ(filter->GetPinCount(), 3);
  EXPECT_EQ(filter->GetPin(2)->PinName(), u"PointerIn");
  const std::u16string ids[] = {u"In", u"Out", u"PointerIn"};
  for (int i = 0; i < 3; ++i) {
    IPin* found = nullptr;
    ASSERT_EQ(filter->FindPin(ids[i].c_str(), &found), S_OK);
    EXPECT_EQ(found, static_cast<IPin*>(filter->GetPin(i)));
    found->Release();
  }
  IPin* none = nullptr;
  EXPECT_EQ(filter->FindPin(u"Pointer", &none), VFW_E_NOT_FOUND);
}

TEST_F(BulgelensGraph, OutputType_FromTheSizeCode) {
  ASSERT_EQ(graph->ConnectDirect(video->OutputPin(), pin(0), nullptr), S_OK);
  const struct {
    int code, width, height;
  } cases[] = {{0, 128, 96}, {13, 1920, 1080}, {14, 852, 480}, {15, 852, 480}, {16, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    filter->setOutputVideoResolution(c.code);
    CMediaType mt;
    ASSERT_EQ(filter->GetMediaType(0, &mt), S_OK);
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format());
    EXPECT_EQ(mt.FormatLength(), sizeof(VIDEOINFO));
    EXPECT_EQ(vih->bmiHeader.biWidth, c.width) << c.code;
    EXPECT_EQ(vih->bmiHeader.biHeight, c.height) << c.code;
    EXPECT_TRUE(mt.subtype == MEDIASUBTYPE_RGB24);
    // A frame of no size is refused.
    EXPECT_EQ(filter->CheckTransform(nullptr, &mt), c.width > 0 ? S_OK : E_INVALIDARG);
  }
}

TEST_F(BulgelensGraph, MaskSize_KeptBelowTheFrames) {
  int w = 0, h = 0;
  filter->setMaskSize(0, 50);
  filter->getMaskSize(&w, &h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 96);
  filter->setMaskSize(-5, 50);  // refused
  filter->getMaskSize(&w, &h);
  EXPECT_EQ(w, 128);
  connectAndRun(3);  // 320 x 240 in, 160 x 120 out
  filter->setMaskSize(400, 300);
  filter->getMaskSize(&w, &h);
  EXPECT_EQ(w, 159);
  EXPECT_EQ(h, 119);
}

TEST_F(BulgelensGraph, Region_FollowsThePointer) {
  connectAndRun(3);
  filter->setMaskSize(40, 30);
  const auto frame = coordinateFrame(IW, IH);
  // Pointer at (0.5, 0.5): region top-left (160, 120) from the top, so
  // input buffer rows 90..119, columns 160..199.
  ASSERT_EQ(pusher.push(pin(2), pointerSample(0.5f, 0.5f)), S_OK);
  ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
  ASSERT_TRUE(renderer->waitForFrame([](const auto& f) { return f.size() == 160u * 120u * 3u; }));
  // ox = trunc(120 / 280 x 160) = 68, ob = trunc(90 / 210 x 90) = 38.
  const auto out = renderer->lastFrame();
  for (int k = 0; k < 30; ++k)
    for (int i = 0; i < 40; ++i) ASSERT_EQ(sourceAt(out, 160, 68 + i, 38 + k), std::make_pair(160 + i, 90 + k));
  // The pointer moves to the top-left corner: the region follows.
  ASSERT_EQ(pusher.push(pin(2), pointerSample(0.0f, 0.0f)), S_OK);
  ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
  ASSERT_TRUE(renderer->waitForFrame([](const auto& f) { return sourceAt(f, 160, 0, 119) == std::make_pair(0, 239); }));
  // Disabled: the configured position.
  filter->setPointerInDisable(true);
  filter->setPosition(IW - 40, IH - 30);  // bottom-right corner
  ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
  ASSERT_TRUE(renderer->waitForFrame([](const auto& f) { return sourceAt(f, 160, 159, 0) == std::make_pair(319, 0); }));
}

// While the presenter's pointer is off the picture (beside the sender's
// window, on another screen) the region stays where the pointer last was
// over it, as the sender's focus frame marks it.
TEST_F(BulgelensGraph, Region_StaysWhileThePointerIsOffThePicture) {
  connectAndRun(3);
  filter->setMaskSize(40, 30);
  const auto frame = coordinateFrame(IW, IH);
  const auto regionAtTheMiddle = [](const std::vector<BYTE>& out) {
    for (int k = 0; k < 30; ++k)
      for (int i = 0; i < 40; ++i)
        if (sourceAt(out, 160, 68 + i, 38 + k) != std::make_pair(160 + i, 90 + k)) return false;
    return true;
  };
  ASSERT_EQ(pusher.push(pin(2), pointerSample(0.5f, 0.5f)), S_OK);
  ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
  ASSERT_TRUE(renderer->waitForRendered(1, 3s));
  EXPECT_TRUE(regionAtTheMiddle(renderer->lastFrame()));
  const struct {
    float x, y;
  } off[] = {{1.5f, -0.2f}, {-0.01f, 0.5f}, {0.5f, 1.0f}, {-3.0f, 7.0f}};
  for (const auto& p : off) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    const long before = renderer->rendered();
    ASSERT_EQ(pusher.push(pin(2), pointerSample(p.x, p.y)), S_OK);
    ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
    ASSERT_TRUE(renderer->waitForRendered(before + 1, 3s));
    EXPECT_TRUE(regionAtTheMiddle(renderer->lastFrame()));
  }
}

// Until the pointer gives its position (no sample yet, or one of other
// fields) the region shown at full size is the middle of the picture.
TEST_F(BulgelensGraph, Region_InTheMiddleUntilThePointerGivesAPosition) {
  connectAndRun(3);  // 320 x 240 in, 160 x 120 out
  filter->setMaskSize(40, 30);
  const auto frame = coordinateFrame(IW, IH);
  const bulgelens::ZoomGeometry g{IW, IH, 160, 120, 40, 30, 0, (IW - 40) / 2, (IH - 30) / 2};
  std::vector<BYTE> expected(160 * 120 * 3);
  bulgelens::zoomFrame(frame, expected, g, bulgelens::OvalTable());
  long frames = 0;
  for (const auto& sample : {std::vector<BYTE>{}, pointerSampleWithoutPosition()}) {
    if (!sample.empty()) {
      ASSERT_EQ(pusher.push(pin(2), sample), S_OK);
    }
    ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
    ASSERT_TRUE(renderer->waitForRendered(++frames, 3s));
    EXPECT_EQ(renderer->lastFrame(), expected);
  }
}

// A geometry that holds from frame to frame is drawn through its map once the
// builder has it; every frame stays what the zoom draws, across a change of the
// mask (and so of the oval table) and of the picture.
TEST_F(BulgelensGraph, SteadyGeometry_SameFramesThroughTheMap) {
  connectAndRun(3);  // 320 x 240 in, 160 x 120 out
  filter->setMask(1);
  filter->setPointerInDisable(true);
  filter->setPosition(100, 50);
  filter->setMaskSize(40, 30);
  bulgelens::ZoomGeometry g{IW, IH, 160, 120, 40, 30, 1, 100, 50};
  bulgelens::OvalTable table;
  auto frame = coordinateFrame(IW, IH);
  for (long n = 1; n <= 16; ++n) {
    if (n == 9) {
      filter->setMaskSize(60, 40);
      g.maskWidth = 60;
      g.maskHeight = 40;
    }
    frame[static_cast<std::size_t>(n) * 999] ^= 0xFF;  // each frame its own picture
    ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
    ASSERT_TRUE(renderer->waitForRendered(n, 3s));
    table.build(g.maskWidth, g.maskHeight, g.outWidth, g.outHeight);
    std::vector<BYTE> expected(160 * 120 * 3);
    bulgelens::zoomFrame(frame, expected, g, table);
    ASSERT_EQ(renderer->lastFrame(), expected) << "frame " << n;
    std::this_thread::sleep_for(5ms);  // time for the builder, which nothing shows
  }
}

// Mask changes on a connected filter build the oval table on the caller's
// thread: the stream never stops to build it.
TEST_F(BulgelensGraph, OvalMaskChanges_BuildOffTheStream) {
  connectAndRun(3);
  filter->setMask(1);
  filter->setMaskSize(40, 30);
  const auto frame = coordinateFrame(IW, IH);
  ASSERT_EQ(pusher.push(pin(2), pointerSample(0.5f, 0.5f)), S_OK);
  ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
  ASSERT_TRUE(renderer->waitForFrame([](const auto& f) { return f.size() == 160u * 120u * 3u; }));
  filter->setMaskSize(60, 50);
  ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
  ASSERT_TRUE(renderer->waitForFrame([](const auto& f) { return f.size() == 160u * 120u * 3u; }));
  filter->setMask(0);
  filter->setMask(1);  // the table still fits: nothing to build
  ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
  ASSERT_TRUE(renderer->waitForFrame([](const auto& f) { return f.size() == 160u * 120u * 3u; }));
  EXPECT_EQ(filter->ovalBuildsOnStream(), 0u);
}

TEST_F(BulgelensGraph, EqualSizes_PassThrough) {
  // Size code 4 is the input's own 320 x 240.
  connectAndRun(4);
  const auto frame = coordinateFrame(IW, IH);
  ASSERT_EQ(pusher.push(pin(0), frame), S_OK);
  EXPECT_TRUE(renderer->waitForFrame([&](const auto& f) { return f == frame; }));
}

// A picture smaller than the output (both ways, or one way) shows whole,
// enlarged to the output where it is smaller, wherever the pointer is and
// whatever the mask: never its region 1:1 in a corner with the edges smeared
// over the rest.
struct SmallerInput {
  int width, height, outputCode, maskType;
  float px, py;
};

void PrintTo(const SmallerInput& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " to size code " << c.outputCode << ", mask type " << c.maskType;
}

class BulgelensSmallerInput : public BulgelensGraph, public ::testing::WithParamInterface<SmallerInput> {};

TEST_P(BulgelensSmallerInput, ShowsTheWholePicture) {
  const SmallerInput c = GetParam();
  connectAndRun(c.outputCode, sourceOf(c.width, c.height));
  int ow = 0, oh = 0;
  ASSERT_TRUE(CBulgelensFilter::outputSize(c.outputCode, &ow, &oh));
  filter->setMask(c.maskType);
  filter->setMaskSize(160, 120);  // the sender's own mask: the whole of a 160 x 120 picture
  SamplePusher frames{static_cast<int>(strideOf(c.width)) * c.height};
  ASSERT_EQ(pusher.push(pin(2), pointerSample(c.px, c.py)), S_OK);
  ASSERT_EQ(frames.push(pin(0), coordinateFrame(c.width, c.height)), S_OK);
  ASSERT_TRUE(renderer->waitForRendered(1, 3s));
  const auto out = renderer->lastFrame();
  ASSERT_EQ(out.size(), static_cast<std::size_t>(ow * oh * 3));
  // Every pixel comes from its place in the picture scaled to the output;
  // a taller picture is zoomed in height, the mix of its mappings rounding
  // a column down by one here and there.
  const bool taller = c.height > oh;
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      const auto [sx, sy] = sourceAt(out, ow, x, y);
      ASSERT_LE(std::abs(sx - x * c.width / ow), taller ? 1 : 0) << x << "," << y;
      if (!taller) {
        ASSERT_EQ(sy, y * c.height / oh) << x << "," << y;
      }
    }
  if (taller) {
    // Its bottom and top rows at the output's, its rows 1:1 at the pointer.
    EXPECT_EQ(sourceAt(out, ow, 0, 0).second, 0);
    EXPECT_EQ(sourceAt(out, ow, 0, oh - 1).second, (oh - 1) * c.height / oh);
    EXPECT_EQ(sourceAt(out, ow, ow / 2, oh / 2 + 1).second - sourceAt(out, ow, ow / 2, oh / 2).second, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BulgelensSmallerInput,
                         ::testing::Values(SmallerInput{160, 120, 4, 0, 0.5f, 0.5f},
                                           SmallerInput{128, 96, 4, 1, 0.3f, 0.7f},
                                           SmallerInput{176, 144, 4, 0, 0.9f, 0.1f},
                                           // narrower than 360 x 240, but taller
                                           SmallerInput{352, 288, 5, 0, 0.5f, 0.5f},
                                           // rows padded: 157 pixels take 471 bytes
                                           SmallerInput{157, 117, 4, 1, 0.4f, 0.6f}));

// The engine keeps its filters between graphs: once the input is taken out of
// the graph, neither the enlarged frame nor the zoom map stays behind.
TEST_F(BulgelensGraph, TakenOut_KeepsNoFrameSizedMemory) {
  CCountingSource* small = sourceOf(160, 120);
  connectAndRun(4, small);  // enlarged to 320 x 240 first
  filter->setPointerInDisable(true);
  SamplePusher frames{160 * 120 * 3};
  const auto frame = coordinateFrame(160, 120);
  for (long n = 1; n <= 200 && !filter->holdsWorkingMemory(); ++n) {
    ASSERT_EQ(frames.push(pin(0), frame), S_OK);
    ASSERT_TRUE(renderer->waitForRendered(n, 3s));
  }
  ASSERT_TRUE(filter->holdsWorkingMemory());
  ASSERT_EQ(filter->Stop(), S_OK);
  ASSERT_EQ(renderer->Stop(), S_OK);
  ASSERT_EQ(pin(0)->Disconnect(), S_OK);
  ASSERT_EQ(small->OutputPin()->Disconnect(), S_OK);
  EXPECT_FALSE(filter->holdsWorkingMemory());
}

ComPtr<IStream> newStream() {
  ComPtr<IStream> stream;
  platform::com::newObject<platform::com::MemoryStream>(IID_IStream, stream.putVoid());
  return stream;
}

TEST(BulgelensSettings, SaveLoad_RoundTripsSevenFieldsIn49Bytes) {
  auto f = adopt(new CBulgelensFilter());
  f->setOutputVideoResolution(13);
  f->setMask(1);
  f->setPosition(-3, 77);
  f->setMaskSize(200, 150);
  f->setPointerInDisable(true);
  ULARGE_INTEGER size{};
  f->GetSizeMax(&size);
  EXPECT_EQ(size.QuadPart, 49u);
  auto stream = newStream();
  ASSERT_EQ(f->Save(stream.get(), TRUE), S_OK);
  ULARGE_INTEGER end{};
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_END, &end);
  EXPECT_EQ(end.QuadPart, 49u);
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  auto g = adopt(new CBulgelensFilter());
  ASSERT_EQ(g->Load(stream.get()), S_OK);
  int a = 0, b = 0;
  bool d = false;
  g->getOutputVideoResolution(&a);
  EXPECT_EQ(a, 13);
  g->getMask(&a);
  EXPECT_EQ(a, 1);
  g->getPosition(&a, &b);
  EXPECT_EQ(a, -3);
  EXPECT_EQ(b, 77);
  g->getMaskSize(&a, &b);
  EXPECT_EQ(a, 200);
  EXPECT_EQ(b, 150);
  g->getPointerInDisable(&d);
  EXPECT_TRUE(d);

  // A saved negative mask size is refused; the rest loads.
  auto bytes = static_cast<platform::com::MemoryStream*>(stream.get())->bytes();
  const std::int32_t negative = -40;
  std::memcpy(&bytes[24 + 16], &negative, 4);
  ComPtr<IStream> bad;
  bad.attach(platform::com::MemoryStream::create(bytes));
  auto h = adopt(new CBulgelensFilter());
  ASSERT_EQ(h->Load(bad.get()), S_OK);
  h->getMaskSize(&a, &b);
  EXPECT_EQ(a, 128);
  EXPECT_EQ(b, 96);
  h->getOutputVideoResolution(&a);
  EXPECT_EQ(a, 13);
}

}  // namespace
