// The caption draw filter: its input types, where the caption goes on a
// frame, its settings and saved settings, and frames in a running graph.
#include "CDrawCaptionFilter.h"

#include <gtest/gtest.h>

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

// The filter's drawing, reachable without samples.
class TestCaptionFilter : public CDrawCaptionFilter {
 public:
  using CDrawCaptionFilter::draw;
};

// Each change from bottom-up RGB24 video is rejected on its own: an RGB565 subtype, a negative
// (top-down) height, and an audio major type.
TEST(DrawCaptionInput, TakesBottomUpRgb24VideoOnly) {
  auto f = adopt(new CDrawCaptionFilter());
  const CMediaType rgb24 = makeRgb24Type(320, 240);
  EXPECT_EQ(f->CheckInputType(&rgb24), S_OK);
  CMediaType other = rgb24;
  other.SetSubtype(&MEDIASUBTYPE_RGB565);
  EXPECT_EQ(f->CheckInputType(&other), VFW_E_TYPE_NOT_ACCEPTED);
  const CMediaType topDown = makeRgb24Type(320, -240);
  EXPECT_EQ(f->CheckInputType(&topDown), VFW_E_TYPE_NOT_ACCEPTED);
  CMediaType audio = rgb24;
  audio.SetType(&MEDIATYPE_Audio);
  EXPECT_EQ(f->CheckInputType(&audio), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(DrawCaption, ImageSpansTheBottomFontSizePlusTwoRows) {
  auto f = adopt(new TestCaptionFilter());
  f->setFontSize(20);  // before a connection: stored and rendered, the image keeps its size
  // With no connection the image keeps its initial 200x64.
  EXPECT_EQ(f->image().width(), 200);
  EXPECT_EQ(f->image().height(), 64);
  f->setFontSize(16);
  const CMediaType mt = makeRgb24Type(320, 240);
  f->SetMediaType(PINDIR_INPUT, &mt);
  EXPECT_EQ(f->image().width(), 320);
  // A 320x240 connection at font size 16 gives an image as wide as the frame and 16 + 2 = 18 rows
  // tall.
  EXPECT_EQ(f->image().height(), 18);
  f->setCaption("Caption");
  std::vector<std::uint8_t> frame(320 * 240 * 3, 0x80);
  f->draw(frame.data(), frame.size(), 320, 240, 320 * 3);
  // Only the bottom 18 rows (the first in memory) change.
  const std::size_t row = 320 * 3;
  // The first 18 memory rows (the bottom of the picture) differ from grey somewhere. Every byte
  // after them is untouched.
  EXPECT_NE(std::memcmp(frame.data(), std::vector<std::uint8_t>(18 * row, 0x80).data(), 18 * row), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(frame.begin() + 18 * row, frame.end()),
            std::vector<std::uint8_t>(frame.size() - 18 * row, 0x80));
}

// Captions keep their first 127 bytes plus the terminator. A null caption leaves the stored one in
// place. An oversized font size is held at kMaxFontSize.
TEST(DrawCaption, CaptionIsCutTo127BytesAndNullIgnored) {
  auto f = adopt(new CDrawCaptionFilter());
  char buffer[IvzDrawCaption::kCaptionSize];
  f->getCaption(buffer);
  EXPECT_STREQ(buffer, "");
  f->setCaption(std::string(200, 'x').c_str());
  f->getCaption(buffer);
  EXPECT_EQ(std::string(buffer), std::string(127, 'x'));
  f->setCaption(nullptr);
  f->getCaption(buffer);
  EXPECT_EQ(std::strlen(buffer), 127u);
  unsigned size = 0;
  f->setFontSize(100000);
  f->getFontSize(&size);
  EXPECT_EQ(size, CDrawCaptionFilter::kMaxFontSize);
}

ComPtr<IStream> newStream(std::vector<std::uint8_t> bytes = {}) {
  ComPtr<IStream> stream;
  stream.attach(platform::com::MemoryStream::create(std::move(bytes)));
  return stream;
}

// Save writes 24 leading bytes and then the filter's own 133. These are the flag byte at 24, the
// 128-byte caption at 25, and the 4-byte font size at 24 + 1 + 128 = 153.
TEST(DrawCaptionSettings, SaveLoad_FlagCaptionAndFontSizeIn157Bytes) {
  auto f = adopt(new CDrawCaptionFilter());
  f->setCaptionOn(false);
  f->setCaption("保存されたキャプション");
  f->setFontSize(24);
  ULARGE_INTEGER size{};
  f->GetSizeMax(&size);
  EXPECT_EQ(size.QuadPart, 24u + 133u);
  auto stream = newStream();
  ASSERT_EQ(f->Save(stream.get(), TRUE), S_OK);
  auto bytes = static_cast<platform::com::MemoryStream*>(stream.get())->bytes();
  ASSERT_EQ(bytes.size(), 157u);
  EXPECT_EQ(bytes[24], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[25])), "保存されたキャプション");
  EXPECT_EQ(bytes[24 + 1 + 128], 24);

  auto g = adopt(new CDrawCaptionFilter());
  ASSERT_EQ(g->Load(newStream(bytes).get()), S_OK);
  bool on = true;
  g->getCaptionOn(&on);
  EXPECT_FALSE(on);
  char buffer[IvzDrawCaption::kCaptionSize];
  g->getCaption(buffer);
  EXPECT_STREQ(buffer, "保存されたキャプション");
  unsigned fontSize = 0;
  g->getFontSize(&fontSize);
  EXPECT_EQ(fontSize, 24u);

  // Saved settings are outside input: a caption without terminator ends
  // within its buffer, a huge font size is bounded.
  std::memset(&bytes[25], 'y', 128);
  // The font-size field is overwritten with an oversized value.
  const std::uint32_t huge = 0xFFFFFFF0u;
  std::memcpy(&bytes[24 + 1 + 128], &huge, 4);
  auto h = adopt(new CDrawCaptionFilter());
  ASSERT_EQ(h->Load(newStream(bytes).get()), S_OK);
  h->getCaption(buffer);
  EXPECT_EQ(std::string(buffer), std::string(127, 'y'));
  h->getFontSize(&fontSize);
  EXPECT_EQ(fontSize, CDrawCaptionFilter::kMaxFontSize);
  // With the stream cut to 100 bytes, the fields cannot all be read, so Load fails.
  bytes.resize(100);
  EXPECT_TRUE(FAILED(adopt(new CDrawCaptionFilter())->Load(newStream(bytes).get())));
}

// Source, filter and renderer in a graph.
template <class Filter>
class DrawGraph : public testing::Test {
 protected:
  static constexpr int W = 320, H = 240;
  void SetUp() override {
    platform::media::registerMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, _graph.putVoid()),
              S_OK);
    HRESULT hr = S_OK;
    // The source sends 320x240 frames of grey 0x80 every 5 ms. Pin 0 of the filter takes them, and
    // pin 1 feeds the renderer.
    _source = adopt(new CPatternSource(&hr, makeRgb24Type(W, H), [] { return std::vector<BYTE>(W * H * 3, 0x80); }, 5ms));
    _filter = adopt(new Filter());
    _renderer = adopt(new CFrameRenderer(&hr));
    ASSERT_EQ(_graph->AddFilter(_source.get(), u"source"), S_OK);
    ASSERT_EQ(_graph->AddFilter(_filter.get(), u"draw"), S_OK);
    ASSERT_EQ(_graph->AddFilter(_renderer.get(), u"renderer"), S_OK);
    ASSERT_EQ(_graph->ConnectDirect(_source->OutputPin(), _filter->GetPin(0), nullptr), S_OK);
    ASSERT_EQ(_graph->ConnectDirect(_filter->GetPin(1), _renderer->GetPin(0), nullptr), S_OK);
  }
  void TearDown() override {
    // The graph is stopped before any filter is removed. Filters a test put in _filters go first.
    _graph.as<IMediaControl>()->Stop();
    for (IBaseFilter* f : _filters) _graph->RemoveFilter(f);
    _graph->RemoveFilter(_renderer.get());
    _graph->RemoveFilter(_filter.get());
    _graph->RemoveFilter(_source.get());
  }
  void run() { ASSERT_TRUE(SUCCEEDED(_graph.as<IMediaControl>()->Run())); }
  // The pixel (col, row from the top) of a rendered frame.
  static const BYTE* at(const std::vector<BYTE>& f, int col, int row) {
    // Rows counted from the top are flipped into bottom-up memory. For example, row 239 is memory
    // row 0.
    return &f[static_cast<std::size_t>(((H - 1 - row) * W + col) * 3)];
  }

  ComPtr<IGraphBuilder> _graph;
  ComPtr<CPatternSource> _source;
  ComPtr<Filter> _filter;
  ComPtr<CFrameRenderer> _renderer;
  std::vector<IBaseFilter*> _filters;  // added by a test
};

using DrawCaptionGraph = DrawGraph<CDrawCaptionFilter>;

TEST_F(DrawCaptionGraph, DrawsTheCaptionWhileOnAndPassesFramesOtherwise) {
  run();
  const auto grey = [](const std::vector<BYTE>& f) {
    return f.size() == W * H * 3u && std::all_of(f.begin(), f.end(), [](BYTE b) { return b == 0x80; });
  };
  // The caption is on but empty, so frames pass through grey.
  EXPECT_TRUE(_renderer->waitForFrame(grey));  // on, no caption
  _filter->setCaption("Caption in a graph");
  const auto captioned = [](const std::vector<BYTE>& f) {
    if (f.size() != W * H * 3u) return false;
    bool white = false;
    for (int row = H - 18; row < H; ++row)
      for (int col = 0; col < W; ++col) white |= at(f, col, row)[0] == 255 && at(f, col, row)[1] == 255;
    // A captioned frame has some pixel in the bottom 18 rows whose blue and green bytes are 255,
    // with every byte above them still grey.
    return white && std::all_of(f.begin() + 18 * W * 3, f.end(), [](BYTE b) { return b == 0x80; });
  };
  EXPECT_TRUE(_renderer->waitForFrame(captioned));
  _filter->setCaptionOn(false);
  EXPECT_TRUE(_renderer->waitForFrame(grey));
  _filter->setCaptionOn(true);
  EXPECT_TRUE(_renderer->waitForFrame(captioned));
  // An empty caption gives grey frames again, even while the caption is on.
  _filter->setCaption("");
  EXPECT_TRUE(_renderer->waitForFrame(grey));
}

}  // namespace
