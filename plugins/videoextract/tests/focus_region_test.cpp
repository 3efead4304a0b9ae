// Viewers get the region the sender's focus frame marks: the frame draw
// filter (the sender's preview) and the video extract (what it sends) on the
// same pictures and pointer; the pixels inside the drawn frame are the
// pixels the extract sends, wherever the pointer goes.
#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "CDrawFrameFilter.h"
#include "counting_source.h"
#include "source_run.h"
#include "video_extract_filter.h"

namespace {

using namespace ownvideo_testing;
using platform::mediabase::testing::makeRgb24Type;

constexpr int W = 320, H = 240;  // the picture
constexpr int RW = 160, RH = 120;  // the region: code 3

// Each pixel of the picture holds its own coordinates: B = x, G = y, R = 7.
std::vector<BYTE> coordinatePicture() {
  std::vector<BYTE> f(W * H * 3);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      BYTE* p = &f[static_cast<std::size_t>(((H - 1 - y) * W + x) * 3)];
      p[0] = static_cast<BYTE>(x);
      p[1] = static_cast<BYTE>(y);
      p[2] = 7;
    }
  return f;
}

// The blue, green and red of pixel (x, y from the top) of a w x h frame.
std::array<BYTE, 3> pixel(const std::vector<BYTE>& f, int w, int h, int x, int y) {
  const BYTE* p = &f[static_cast<std::size_t>(((h - 1 - y) * w + x) * 3)];
  return {p[0], p[1], p[2]};
}

constexpr std::array<BYTE, 3> kOutline{255, 0, 255};  // blue, green, red

struct Corner {
  int x = -1, y = -1;
};

// The top-left corner of the outline drawn into the preview (none: -1, -1).
Corner outlineCorner(const std::vector<BYTE>& preview) {
  Corner c;
  if (preview.size() != W * H * 3u) return c;
  for (int y = 0; y < H && c.x < 0; ++y)
    for (int x = 0; x < W; ++x)
      if (pixel(preview, W, H, x, y) == kOutline) {
        c = {x, y};
        break;
      }
  return c;
}

// How many pixels of the sent region differ from the preview's inside the
// frame at `corner` (the outline left out), or are not black beyond the
// picture's edges.
int differences(const std::vector<BYTE>& preview, Corner corner, const std::vector<BYTE>& sent) {
  if (sent.size() != RW * RH * 3u) return RW * RH;
  int wrong = 0;
  for (int v = 0; v < RH; ++v)
    for (int u = 0; u < RW; ++u) {
      const int x = corner.x + u, y = corner.y + v;
      const auto got = pixel(sent, RW, RH, u, v);
      if (x >= W || y >= H) {
        wrong += got != std::array<BYTE, 3>{0, 0, 0};
        continue;
      }
      const auto framed = pixel(preview, W, H, x, y);
      if (framed != kOutline) wrong += got != framed;
    }
  return wrong;
}

struct Graph {
  Graph() {
    platform::media::registerMediaClasses();
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
              S_OK);
  }
  // Adds a picture source and a pointer source for `filter` (pins 0, 1, 2:
  // video in, out, pointer in) and a renderer behind it.
  void chain(IBaseFilter* filter, CBasePin* in, CBasePin* out, CBasePin* pointerIn, ComPtr<CFrameRenderer>& renderer) {
    HRESULT hr = S_OK;
    auto video = adopt(new CPatternSource(&hr, makeRgb24Type(W, H), [this] { return picture; }, 5ms));
    auto pointer = adopt(new CPatternSource(
        &hr, pointerType(), [this] { return positioned ? pointerSample(px, py) : pointerSampleWithoutPosition(); }, 5ms));
    renderer = adopt(new CFrameRenderer(&hr));
    ASSERT_EQ(hr, S_OK);
    for (IBaseFilter* f : {static_cast<IBaseFilter*>(video.get()), static_cast<IBaseFilter*>(pointer.get()), filter,
                           static_cast<IBaseFilter*>(renderer.get())})
      ASSERT_TRUE(SUCCEEDED(graph->AddFilter(f, nullptr)));  // named by the graph
    ASSERT_EQ(graph->ConnectDirect(video->OutputPin(), in, nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(out, renderer->GetPin(0), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(pointer->OutputPin(), pointerIn, nullptr), S_OK);
    keep.push_back(video);
    keep.push_back(pointer);
  }

  ComPtr<IGraphBuilder> graph;
  const std::vector<BYTE> picture = coordinatePicture();
  std::atomic<float> px{0}, py{0};
  std::atomic<bool> positioned{true};  // whether the pointer's samples give its position
  std::vector<ComPtr<CPatternSource>> keep;
};

// The sender's preview (a frame drawn at the pointer) and what it sends (the
// region cut there), running on the same pictures and pointer.
struct FramedAndSent {
  FramedAndSent() {
    frame->setSize(RW, RH);
    frame->setColor(kOutline[2], kOutline[1], kOutline[0]);
    extract->setOutputVideoResolution(3);
  }
  // Runs them; false when the graph could not be built.
  bool run() {
    g.chain(frame.get(), frame->GetPin(0), frame->GetPin(1), frame->GetPin(2), preview);
    g.chain(extract.get(), extract->GetPin(0), extract->GetPin(1), extract->GetPin(2), sent);
    return !::testing::Test::HasFatalFailure() && SUCCEEDED(g.graph.as<IMediaControl>()->Run());
  }
  ~FramedAndSent() {
    g.graph.as<IMediaControl>()->Stop();
    for (auto* f : {static_cast<IBaseFilter*>(frame.get()), static_cast<IBaseFilter*>(extract.get())})
      g.graph->RemoveFilter(f);
  }
  // Waits until the preview frames a region at a corner other than `other`
  // and the sent region is the framed one; that corner.
  Corner framedAndSentBeside(Corner other) {
    return framedAndSent([&](Corner c) { return c.x != other.x || c.y != other.y; });
  }
  // Waits until the preview frames a region at `corner`, ten pictures after
  // now (the pointer's samples come as often), and the sent region is the
  // framed one.
  void framedAndSentAt(Corner corner) {
    const long drawn = preview->rendered(), cut = sent->rendered();
    EXPECT_TRUE(preview->waitForRendered(drawn + 10, 5s) && sent->waitForRendered(cut + 10, 5s));
    const Corner got = framedAndSent([&](Corner c) { return c.x == corner.x && c.y == corner.y; });
    EXPECT_EQ(got.x, corner.x);
    EXPECT_EQ(got.y, corner.y);
  }
  template <class Wanted>
  Corner framedAndSent(Wanted wanted) {
    std::vector<BYTE> framed;
    Corner corner;
    if (!preview->waitForFrame([&](const auto& f) {
          corner = outlineCorner(f);
          framed = f;
          return corner.x >= 0 && wanted(corner);
        })) {
      ADD_FAILURE() << "no frame drawn where wanted; the last at " << corner.x << ", " << corner.y;
      return corner;
    }
    int wrong = 0;
    EXPECT_TRUE(sent->waitForFrame([&](const auto& f) { return (wrong = differences(framed, corner, f)) == 0; }))
        << wrong << " pixels of the sent region differ from the framed ones at " << corner.x << ", " << corner.y;
    return corner;
  }

  Graph g;
  ComPtr<CDrawFrameFilter> frame = adopt(new CDrawFrameFilter());
  ComPtr<CVideoExtractFilter> extract = adopt(new CVideoExtractFilter());
  ComPtr<CFrameRenderer> preview, sent;
};

TEST(FocusRegion, ViewersGetWhatTheSendersFrameMarks) {
  // Each row follows the one before: off the picture, the region stays.
  const struct {
    const char* what;
    float x, y;
    Corner corner;
  } cases[] = {
      {"middle", 0.25f, 0.2f, {80, 48}},
      {"top-left corner", 0.0f, 0.0f, {0, 0}},
      {"over the right and bottom edges", 0.6f, 0.55f, {160, 120}},
      // trunc(320 x 0.45f), trunc(240 x 0.35f): 143 and 83 in double.
      {"a product single precision rounds up", 0.45f, 0.35f, {144, 84}},
      {"left edge, low", 0.0f, 0.95f, {0, 120}},
      {"off the left side", -0.1f, 0.5f, {0, 120}},
      {"inside again", 0.3f, 0.3f, {96, 72}},
      {"off the top", 0.5f, -0.5f, {96, 72}},
      {"off the right side", 1.2f, 0.2f, {96, 72}},
      {"off the bottom", 0.2f, 1.01f, {96, 72}},
  };
  FramedAndSent run;
  run.g.px = cases[0].x;  // the pointer's first samples already at the first case
  run.g.py = cases[0].y;
  ASSERT_TRUE(run.run());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run.g.px = c.x;
    run.g.py = c.y;
    run.framedAndSentAt(c.corner);
  }
}

// Until the pointer gives its position (its samples carry other fields
// only, or none came) the frame marks the middle of the picture and the
// viewers get it, not the picture's corner; once it gave one, a pointer that
// goes on without a position leaves the region where it was.
TEST(FocusRegion, InTheMiddleUntilThePointerGivesAPosition) {
  FramedAndSent run;
  run.g.positioned = false;
  ASSERT_TRUE(run.run());
  const Corner middle = run.framedAndSentBeside({-1, -1});
  EXPECT_EQ(middle.x, (W - RW) / 2);
  EXPECT_EQ(middle.y, (H - RH) / 2);

  run.g.px = 0.25f;
  run.g.py = 0.2f;
  run.g.positioned = true;
  const Corner pointed = run.framedAndSentBeside(middle);
  EXPECT_EQ(pointed.x, 80);
  EXPECT_EQ(pointed.y, 48);
  run.g.positioned = false;
  run.framedAndSentAt(pointed);
}

}  // namespace
