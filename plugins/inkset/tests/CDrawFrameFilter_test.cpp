// The frame draw filter: its three pins, where and how the outline goes,
// its settings and saved settings, and the pointer stream in a graph.
#include "CDrawFrameFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "counting_source.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "media_errors.h"
#include "memory_stream.h"
#include "runtime.h"
#include "video_filter_harness.h"

namespace {

using namespace video_filter_testing;
using platform::mediabase::testing::makeRgb24Type;

// Exposes draw so frames can be drawn without running a graph.
class TestFrameFilter : public CDrawFrameFilter {
 public:
  using CDrawFrameFilter::draw;
};

constexpr int W = 320, H = 240;

struct Drawn {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(W * H * 3, 0);
  // Tests the blue byte of (col, row from the top) in a black 320x240 frame, flipping the row into
  // bottom-up memory.
  bool set(int col, int row) const { return bytes[static_cast<std::size_t>(((H - 1 - row) * W + col) * 3)] != 0; }
};

Drawn drawOnce(TestFrameFilter* f) {
  Drawn d;
  f->draw(d.bytes.data(), d.bytes.size(), W, H, W * 3);
  return d;
}

TEST(DrawFrame, PinsAreMadeTogetherAndFoundByName) {
  auto f = adopt(new CDrawFrameFilter());
  EXPECT_EQ(f->GetPinCount(), 3);
  ASSERT_NE(f->GetPin(2), nullptr);
  EXPECT_EQ(f->GetPin(3), nullptr);
  const struct {
    const char16_t* id;
    int index;
  } names[] = {{u"In", 0}, {u"Out", 1}, {u"PointerIn", 2}};
  for (const auto& n : names) {
    IPin* pin = nullptr;
    ASSERT_EQ(f->FindPin(n.id, &pin), S_OK);
    EXPECT_EQ(pin, f->GetPin(n.index));
    // FindPin hands back a counted reference, which is released here.
    pin->Release();
  }
  IPin* pin = nullptr;
  EXPECT_EQ(f->FindPin(u"Pointer", &pin), VFW_E_NOT_FOUND);
}

TEST(DrawFrame, DefaultsDrawAWhiteHundredPixelBoxAtTheTopLeft) {
  auto f = adopt(new TestFrameFilter());
  const Drawn d = drawOnce(f.get());
  EXPECT_TRUE(d.set(0, 0));
  EXPECT_TRUE(d.set(99, 0));
  EXPECT_TRUE(d.set(0, 99));
  EXPECT_TRUE(d.set(99, 99));
  EXPECT_FALSE(d.set(100, 0));
  // (1, 1) being clear means the default band is one pixel wide.
  EXPECT_FALSE(d.set(1, 1));
  // (H - 1) * W * 3 is the memory row of the top row, and + 2 selects its red byte.
  EXPECT_EQ(d.bytes[static_cast<std::size_t>((H - 1) * W * 3 + 2)], 255);  // red byte of the top-left pixel
}

TEST(DrawFrame, ThicknessIsKeptAtMostFiveByTheInterfaceOnly) {
  auto f = adopt(new TestFrameFilter());
  f->setThickness(9);
  unsigned t = 0;
  f->getThickness(&t);
  EXPECT_EQ(t, 5u);
  f->setPosition(10, 10);
  Drawn d = drawOnce(f.get());
  // Thickness 5 at x = 10 covers columns 10..14.
  EXPECT_TRUE(d.set(10 + 4, 50));
  EXPECT_FALSE(d.set(10 + 5, 50));

  // A saved thickness of 9 draws 9 pixels wide.
  auto stream = platform::com::MemoryStream::create();
  ComPtr<IStream> s;
  s.attach(stream);
  ASSERT_EQ(f->Save(s.get(), TRUE), S_OK);
  auto bytes = stream->bytes();
  ASSERT_EQ(bytes.size(), 24u + 29u);
  // The thickness is at offset 25 of the filter's own 29 bytes. Loading 9 bypasses the interface's
  // cap and draws columns 10..18.
  bytes[24 + 25] = 9;
  ComPtr<IStream> loaded;
  loaded.attach(platform::com::MemoryStream::create(bytes));
  auto g = adopt(new TestFrameFilter());
  ASSERT_EQ(g->Load(loaded.get()), S_OK);
  d = drawOnce(g.get());
  EXPECT_TRUE(d.set(10 + 8, 50));
  EXPECT_FALSE(d.set(10 + 9, 50));
}

TEST(DrawFrame, TypeOneIsAnOvalAnyOtherARectangle) {
  auto f = adopt(new TestFrameFilter());
  f->setPosition(20, 20);
  f->setFrameType(2);
  EXPECT_TRUE(drawOnce(f.get()).set(20, 20));  // a rectangle's corner
  f->setFrameType(1);
  const Drawn oval = drawOnce(f.get());
  EXPECT_FALSE(oval.set(20, 20));
  // The default box is 100 rows tall, so its middle row is 20 + 50 = 70, where the oval reaches
  // its left side.
  EXPECT_TRUE(oval.set(20, 70));  // the left end of the middle row
}

TEST(DrawFrame, OffAndShortFramesAreLeftAlone) {
  auto f = adopt(new TestFrameFilter());
  std::vector<std::uint8_t> shortFrame(W * H * 3 - 1, 0);
  // A buffer one byte shorter than W * H * 3 is not drawn on at all.
  f->draw(shortFrame.data(), shortFrame.size(), W, H, W * 3);
  EXPECT_EQ(shortFrame, std::vector<std::uint8_t>(W * H * 3 - 1, 0));
}

TEST(DrawFrameSettings, SaveLoad_AllFieldsIn53Bytes) {
  auto f = adopt(new CDrawFrameFilter());
  f->setFrameOn(false);
  f->setFrameType(1);
  f->setPointerInDisable(true);
  f->setPosition(-5, 7);
  f->setSize(64, 48);
  f->setColor(10, 20, 30);
  f->setThickness(3);
  ULARGE_INTEGER size{};
  f->GetSizeMax(&size);
  EXPECT_EQ(size.QuadPart, 53u);
  auto stream = platform::com::MemoryStream::create();
  ComPtr<IStream> s;
  s.attach(stream);
  ASSERT_EQ(f->Save(s.get(), TRUE), S_OK);
  // The field order is: flag, type (4 bytes), pointer-disable flag, x (-5 as FB FF FF FF), y,
  // width, height, then the colour stored blue, green, red, and thickness (4 bytes), all
  // little-endian.
  const std::uint8_t own[29] = {0, 1, 0, 0, 0, 1, 0xFB, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 64, 0, 0, 0, 48, 0, 0, 0,
                                30, 20, 10, 3, 0, 0, 0};
  ASSERT_EQ(stream->bytes().size(), 53u);
  EXPECT_EQ(std::memcmp(stream->bytes().data() + 24, own, 29), 0);
  // The same stream is rewound so that Load reads from its start.
  s->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  auto g = adopt(new CDrawFrameFilter());
  ASSERT_EQ(g->Load(s.get()), S_OK);
  bool b = true;
  g->getFrameOn(&b);
  EXPECT_FALSE(b);
  int x = 0, y = 0;
  g->getPosition(&x, &y);
  EXPECT_EQ(x, -5);
  BYTE r = 0, gr = 0, bl = 0;
  g->getColor(&r, &gr, &bl);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(bl, 30);
}

TEST(DrawFrameGraph, FollowsThePointerUnlessDisabled) {
  platform::media::registerMediaClasses();
  ComPtr<IGraphBuilder> graph;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()), S_OK);
  HRESULT hr = S_OK;
  auto video = adopt(new CPatternSource(&hr, makeRgb24Type(W, H), [] { return std::vector<BYTE>(W * H * 3, 0); }, 5ms));
  // Every pointer sample reports (0.7, 0.7). While the pointer input is enabled, the outline's
  // top-left corner is placed at that fraction of the frame.
  auto pointer = adopt(new CPatternSource(&hr, pointerType(), [] { return pointerSample(0.7f, 0.7f); }, 5ms));
  auto frame = adopt(new CDrawFrameFilter());
  auto renderer = adopt(new CFrameRenderer(&hr));
  ASSERT_EQ(hr, S_OK);
  for (auto [f, name] : {std::pair<IBaseFilter*, const char16_t*>{video.get(), u"video"}, {pointer.get(), u"pointer"},
                         {frame.get(), u"frame"}, {renderer.get(), u"renderer"}})
    ASSERT_EQ(graph->AddFilter(f, name), S_OK);
  ASSERT_EQ(graph->ConnectDirect(video->OutputPin(), frame->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(frame->GetPin(1), renderer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), frame->GetPin(2), nullptr), S_OK);
  frame->setPosition(10, 10);
  frame->setSize(50, 50);  // lies inside the picture at the pointer
  auto control = graph.as<IMediaControl>();
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  const auto cornerAt = [](int col, int row) {
    return [=](const std::vector<BYTE>& f) {
      const auto set = [&](int c, int r) { return f[static_cast<std::size_t>(((H - 1 - r) * W + c) * 3)] != 0; };
      // Matches the outline's top-left corner: a set pixel with nothing set to its left or above
      // it.
      return f.size() == W * H * 3u && set(col, row) && !set(col - 1, row) && !set(col, row - 1);
    };
  };
  // trunc(320 × 0.7f) and trunc(240 × 0.7f) in single precision.
  EXPECT_TRUE(renderer->waitForFrame(cornerAt(224, 168)));
  frame->setPointerInDisable(true);
  // With the pointer disabled, the corner returns to setPosition's (10, 10).
  EXPECT_TRUE(renderer->waitForFrame(cornerAt(10, 10)));
  ASSERT_TRUE(SUCCEEDED(control->Stop()));
  // The graph is stopped first, then the filters are removed from the renderer back to the
  // sources.
  for (IBaseFilter* f : std::initializer_list<IBaseFilter*>{renderer.get(), frame.get(), pointer.get(), video.get()})
    graph->RemoveFilter(f);
}

}  // namespace
