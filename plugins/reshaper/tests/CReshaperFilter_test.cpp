// The format transformer: which inputs it takes, the output type it offers,
// its frames in a running graph, and its saved settings.
#include "CReshaperFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "media_errors.h"
#include "memory_stream.h"
#include "runtime.h"
#include "video_filter_harness.h"

namespace {

using namespace video_filter_testing;

// Builds an RGB video type with a VIDEOINFOHEADER. Bytes past the header are filled with 0x5A, so
// a palette copied from the input stands apart from zeros. biSizeImage comes from DIBSIZE, which
// pads each row to 4 bytes.
CMediaType videoType(const GUID& subtype, int bits, LONG w, LONG h, DWORD colours = 0, ULONG formatLength = sizeof(VIDEOINFOHEADER)) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&subtype);
  mt.SetFormatType(&FORMAT_VideoInfo);
  BYTE* block = mt.AllocFormatBuffer(formatLength);
  std::memset(block, 0, formatLength);
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(block);
  BITMAPINFOHEADER& b = vih->bmiHeader;
  b.biSize = sizeof(BITMAPINFOHEADER);
  b.biWidth = w;
  b.biHeight = h;
  b.biPlanes = 1;
  b.biBitCount = static_cast<WORD>(bits);
  b.biClrUsed = colours;
  b.biSizeImage = DIBSIZE(b);
  for (ULONG i = sizeof(VIDEOINFOHEADER); i < formatLength; ++i) block[i] = 0x5A;
  mt.SetSampleSize(b.biSizeImage);
  return mt;
}

// One CheckInputType case: the filter's resolution and colour codes, the type offered, and whether
// it must be accepted.
struct InputCase {
  int resolution, colour;
  GUID subtype;
  int bits;
  LONG w, h;
  bool accepted;
  const char* what;
};

TEST(ReshaperInput, AcceptsOnlyTheConfiguredSizeAndColour) {
  // Codes 16 and 4 take any size in any of the four colours. A colour code past 4 still rejects
  // RGB32, so only the subtype table limits it. The bit count must match the subtype, and top-down
  // (negative) heights are refused.
  const InputCase cases[] = {
      {16, 4, MEDIASUBTYPE_RGB8, 8, 77, 33, true, "defaults: any size of RGB8"},
      {16, 4, MEDIASUBTYPE_RGB555, 16, 640, 480, true, "defaults: RGB555"},
      {16, 4, MEDIASUBTYPE_RGB565, 16, 640, 480, true, "defaults: RGB565"},
      {16, 4, MEDIASUBTYPE_RGB24, 24, 1920, 1080, true, "defaults: RGB24"},
      {16, 4, MEDIASUBTYPE_RGB32, 32, 640, 480, false, "colour 4 rejects RGB32"},
      {16, 5, MEDIASUBTYPE_RGB32, 32, 640, 480, false, "an unknown colour code still refuses RGB32"},
      {16, 5, MEDIASUBTYPE_RGB555, 16, 640, 480, true, "an unknown colour code restricts nothing else"},
      {16, 2, MEDIASUBTYPE_RGB555, 16, 640, 480, false, "colour 2 rejects RGB555"},
      {16, 4, MEDIASUBTYPE_RGB24, 16, 640, 480, false, "a bit depth that does not match the subtype"},
      {16, 4, MEDIASUBTYPE_RGB24, 24, 640, -480, false, "a negative (top-down) height"},
      {14, 4, MEDIASUBTYPE_RGB24, 24, 852, 480, true, "code 14 takes 852 x 480"},
      {14, 4, MEDIASUBTYPE_RGB24, 24, 853, 480, false, "code 14 takes nothing else"},
      {17, 4, MEDIASUBTYPE_RGB24, 24, 640, 480, false, "a code outside 0..16 rejects everything"},
  };
  for (const InputCase& c : cases) {
    // A fresh filter for each case, so no case inherits another's settings.
    auto f = adopt(new CReshaperFilter());
    f->setInputVideoResolution(c.resolution);
    f->setInputVideoColor(c.colour);
    const CMediaType mt = videoType(c.subtype, c.bits, c.w, c.h);
    EXPECT_EQ(f->CheckInputType(&mt), c.accepted ? S_OK : E_INVALIDARG) << c.what;
  }
  auto f = adopt(new CReshaperFilter());
  // A type with no format block is refused even in the default settings.
  CMediaType none(&MEDIATYPE_Video);
  none.SetSubtype(&MEDIASUBTYPE_RGB24);
  EXPECT_EQ(f->CheckInputType(&none), E_INVALIDARG);
}

// The filter in a graph behind a source of `type`.
class ReshaperGraph : public testing::Test {
 protected:
  // Media classes are registered before the graph is created by class id. The filter is added
  // unconnected, so each test connects only the pins it needs.
  void SetUp() override {
    platform::media::registerMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, _graph.putVoid()),
              S_OK);
    _reshaper = adopt(new CReshaperFilter());
    ASSERT_EQ(_graph->AddFilter(_reshaper.get(), u"reshaper"), S_OK);
  }
  void TearDown() override {
    // The graph is stopped before the filters come out, downstream first; filters a test never
    // made are null and skipped.
    if (auto control = _graph.as<IMediaControl>()) control->Stop();
    for (IBaseFilter* f : {static_cast<IBaseFilter*>(_renderer.get()), static_cast<IBaseFilter*>(_reshaper.get()),
                           static_cast<IBaseFilter*>(_source.get())})
      if (f != nullptr) _graph->RemoveFilter(f);
  }
  // The source sends whatever next returns, every 5 ms, in the given type; the default sends empty
  // frames. It is wired straight to the reshaper's pin 0.
  void connectSource(const CMediaType& type, std::function<std::vector<BYTE>()> next = [] { return std::vector<BYTE>(); }) {
    HRESULT hr = S_OK;
    _source = adopt(new CPatternSource(&hr, type, std::move(next), 5ms));
    ASSERT_EQ(_graph->AddFilter(_source.get(), u"source"), S_OK);
    ASSERT_EQ(_graph->ConnectDirect(_source->OutputPin(), _reshaper->GetPin(0), nullptr), S_OK);
  }
  // Connects the reshaper's pin 1, its output, to a renderer that records the frames it receives.
  void connectRenderer() {
    HRESULT hr = S_OK;
    _renderer = adopt(new CFrameRenderer(&hr));
    ASSERT_EQ(_graph->AddFilter(_renderer.get(), u"renderer"), S_OK);
    ASSERT_EQ(_graph->ConnectDirect(_reshaper->GetPin(1), _renderer->GetPin(0), nullptr), S_OK);
  }
  // Resets _offered and asks for output type 0. The pointer returned points into _offered, so it
  // holds only until the next call.
  const VIDEOINFO* offered() {
    _offered = CMediaType();
    if (_reshaper->GetMediaType(0, &_offered) != S_OK) return nullptr;
    return reinterpret_cast<const VIDEOINFO*>(_offered.Format());
  }

  ComPtr<IGraphBuilder> _graph;
  ComPtr<CReshaperFilter> _reshaper;
  ComPtr<CPatternSource> _source;
  ComPtr<CFrameRenderer> _renderer;
  CMediaType _offered;
};

TEST_F(ReshaperGraph, OffersTheOutputSizeInTheInputsColour) {
  CMediaType none;
  // With no input connected there is nothing to offer.
  EXPECT_EQ(_reshaper->GetMediaType(0, &none), E_UNEXPECTED);
  connectSource(videoType(MEDIASUBTYPE_RGB565, 16, 640, 480));
  EXPECT_EQ(_reshaper->GetMediaType(-1, &none), E_INVALIDARG);
  // Index 0 is the only output type offered.
  EXPECT_EQ(_reshaper->GetMediaType(1, &none), VFW_S_NO_MORE_ITEMS);
  const VIDEOINFO* vi = offered();
  ASSERT_NE(vi, nullptr);
  EXPECT_EQ(_offered.subtype, MEDIASUBTYPE_RGB565);
  EXPECT_EQ(_offered.cbFormat, sizeof(VIDEOINFO));
  // Output code 0 by default, so 128 x 96 is offered in the input's RGB565 subtype at 2 bytes a
  // pixel.
  EXPECT_EQ(vi->bmiHeader.biWidth, 128);
  EXPECT_EQ(vi->bmiHeader.biHeight, 96);
  EXPECT_EQ(vi->bmiHeader.biSizeImage, 128u * 96u * 2u);
  EXPECT_EQ(vi->rcSource.right, 128);
  EXPECT_EQ(_reshaper->CheckTransform(nullptr, &_offered), S_OK);
  // Code 16 keeps the input's 640 x 480.
  _reshaper->setOutputVideoResolution(16);
  vi = offered();
  EXPECT_EQ(vi->bmiHeader.biWidth, 640);
  int code = 0;
  _reshaper->getActualOutputVideoResolution(&code);
  // The actual codes follow the connected input: 640 x 480 is size code 6, and RGB565 is colour 2.
  EXPECT_EQ(code, 6);
  _reshaper->getActualInputVideoResolution(&code);
  EXPECT_EQ(code, 6);
  _reshaper->getActualInputVideoColor(&code);
  EXPECT_EQ(code, 2);
  // An unknown output code still offers a type, with width 0, rather than failing.
  _reshaper->setOutputVideoResolution(99);
  vi = offered();
  EXPECT_EQ(vi->bmiHeader.biWidth, 0);

  // Another subtype than the input's is refused on the output.
  const CMediaType rgb24 = videoType(MEDIASUBTYPE_RGB24, 24, 128, 96);
  EXPECT_EQ(_reshaper->CheckTransform(nullptr, &rgb24), E_INVALIDARG);
}

// A size of any width and height stands for the output code while it is
// set; the actual size follows what the output gives.
TEST_F(ReshaperGraph, AnOutputSizeOfAnyWidthStandsForTheCode) {
  int width = -1, height = -1, code = -1;
  // With code 16 and no input, the actual size is unknown.
  _reshaper->setOutputVideoResolution(16);
  _reshaper->getActualOutputVideoSize(&width, &height);
  EXPECT_EQ(width, 0) << "no input: no size known";
  connectSource(videoType(MEDIASUBTYPE_RGB24, 24, 640, 480));
  _reshaper->getActualOutputVideoSize(&width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);

  // A free size counts only when both sides are positive and no wider than 16384. Otherwise (0, a
  // negative value, 16385) code 16 gives the input's 640 x 480. A free size found in the table
  // reports its code, as 352 x 288 reports 2; any other reports 16.
  const struct {
    int width, height;
    LONG offeredWidth, offeredHeight;
    int actualCode;
  } cases[] = {{401, 299, 401, 299, 16},  {1366, 768, 1366, 768, 16}, {352, 288, 352, 288, 2},
               {0, 0, 640, 480, 6},       {401, 0, 640, 480, 6},      {-401, 299, 640, 480, 6},
               {16385, 10, 640, 480, 6},  {16384, 1, 16384, 1, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    _reshaper->setOutputVideoSize(c.width, c.height);
    const VIDEOINFO* vi = offered();
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->bmiHeader.biWidth, c.offeredWidth);
    EXPECT_EQ(vi->bmiHeader.biHeight, c.offeredHeight);
    // The image size follows DIB row padding: 401 pixels at 3 bytes is 1203, padded to 1204 a row.
    EXPECT_EQ(vi->bmiHeader.biSizeImage, DIBSIZE(vi->bmiHeader));
    _reshaper->getActualOutputVideoSize(&width, &height);
    EXPECT_EQ(width, c.offeredWidth);
    EXPECT_EQ(height, c.offeredHeight);
    _reshaper->getActualOutputVideoResolution(&code);
    EXPECT_EQ(code, c.actualCode);
  }
  // Clearing the size hands the choice back to the code, and the stored code stays untouched.
  _reshaper->setOutputVideoSize(0, 0);
  _reshaper->getOutputVideoResolution(&code);
  EXPECT_EQ(code, 16) << "the code is kept";
}

TEST_F(ReshaperGraph, CopiesOnlyThePaletteTheInputHolds) {
  // 300 colours announced, room for 4 in the block: 4 copied, the rest zero.
  connectSource(videoType(MEDIASUBTYPE_RGB8, 8, 320, 240, 300, sizeof(VIDEOINFOHEADER) + 16));
  const VIDEOINFO* vi = offered();
  ASSERT_NE(vi, nullptr);
  // The 16 extra bytes hold four entries, so entry 3 is the last one copied, still 0x5A; entry 4
  // onward stays zero.
  EXPECT_EQ(vi->bmiColors[3].rgbBlue, 0x5A);
  EXPECT_EQ(vi->bmiColors[4].rgbBlue, 0);
  EXPECT_EQ(vi->bmiColors[255].rgbRed, 0);
}

TEST_F(ReshaperGraph, RgbEightWithoutColoursGivesAnEmptyPalette) {
  // The block carries 64 bytes of 0x5A, but with biClrUsed 0 none of it is copied into the offered
  // palette.
  connectSource(videoType(MEDIASUBTYPE_RGB8, 8, 320, 240, 0, sizeof(VIDEOINFOHEADER) + 64));
  const VIDEOINFO* vi = offered();
  ASSERT_NE(vi, nullptr);
  for (const RGBQUAD& q : vi->bmiColors) ASSERT_EQ(q.rgbGreen, 0);
}

TEST_F(ReshaperGraph, DoublesFramesWhileRunningAndFollowsANewSize) {
  constexpr int W = 320, H = 240;
  // The first two bytes of each pixel hold its x and the third its y (below 240, one byte), so an
  // output pixel names its source.
  std::vector<BYTE> frame(W * H * 3);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      BYTE* p = &frame[static_cast<std::size_t>((y * W + x) * 3)];
      p[0] = static_cast<BYTE>(x);
      p[1] = static_cast<BYTE>(x >> 8);
      p[2] = static_cast<BYTE>(y);
    }
  // Code 6 is 640 x 480 from a 320 x 240 input, so output (x, y) must equal input (x / 2, y / 2).
  // The check samples every 7th row and 5th column.
  _reshaper->setOutputVideoResolution(6);
  connectSource(videoType(MEDIASUBTYPE_RGB24, 24, W, H), [frame] { return frame; });
  connectRenderer();
  auto control = _graph.as<IMediaControl>();
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  EXPECT_TRUE(_renderer->waitForFrame([](const std::vector<BYTE>& f) {
    if (f.size() != 640u * 480u * 3u) return false;
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 640; x += 5) {
        const BYTE* p = &f[static_cast<std::size_t>((y * 640 + x) * 3)];
        if (p[0] != static_cast<BYTE>(x / 2) || p[1] != static_cast<BYTE>(x / 2 >> 8) || p[2] != y / 2) return false;
      }
    return true;
  }));
  // The graph is stopped before the code changes and run again, so the new output size is
  // negotiated on restart.
  ASSERT_TRUE(SUCCEEDED(control->Stop()));
  // Keeping the input size: frames pass unchanged.
  _reshaper->setOutputVideoResolution(16);
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  // Code 16 keeps the size, so each frame must arrive byte for byte unchanged.
  EXPECT_TRUE(_renderer->waitForFrame([&](const std::vector<BYTE>& f) { return f == frame; }));
  ASSERT_TRUE(SUCCEEDED(control->Stop()));  // before the frame goes
}

// A frame whose width is no multiple of 4 comes with its rows padded, as
// every DIB's are; so does the frame it scales to, of such a width too.
TEST_F(ReshaperGraph, ScalesFramesWithPaddedRows) {
  // OW is 341. Rows are 1203 and 1023 bytes, padded to strides of 1204 and 1024.
  constexpr int W = 401, H = 299, OW = 1366 / 4, OH = 200;  // 401 and 341 across: rows padded
  const std::size_t stride = (W * 3 + 3) / 4 * 4, outStride = (OW * 3 + 3) / 4 * 4;
  // Padding bytes stay 0xEE; only the pixels carry coordinates.
  std::vector<BYTE> frame(stride * H, 0xEE);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      BYTE* p = &frame[y * stride + static_cast<std::size_t>(x) * 3];
      p[0] = static_cast<BYTE>(x);
      p[1] = static_cast<BYTE>(x >> 8);
      p[2] = static_cast<BYTE>(y);
    }
  // A free output size set before connecting decides the type the reshaper offers.
  _reshaper->setOutputVideoSize(OW, OH);
  connectSource(videoType(MEDIASUBTYPE_RGB24, 24, W, H), [frame] { return frame; });
  connectRenderer();
  auto control = _graph.as<IMediaControl>();
  ASSERT_TRUE(SUCCEEDED(control->Run()));
  EXPECT_TRUE(_renderer->waitForFrame([&](const std::vector<BYTE>& f) {
    // The renderer gets whole padded rows: 1024 x 200 bytes.
    if (f.size() != outStride * OH) return false;
    for (int y = 0; y < OH; ++y)
      for (int x = 0; x < OW; ++x) {
        const BYTE* p = &f[y * outStride + static_cast<std::size_t>(x) * 3];
        // The input pixel at (x, y) scaled, give or take the rounding of
        // single-precision steps; rows named modulo 256.
        const int sx = p[0] | p[1] << 8, rowOff = (p[2] - y * H / OH) & 0xFF;
        // The column may be one early; the row difference, taken modulo 256, may be 0, 1 or 255.
        if (std::abs(sx - x * W / OW) > 1 || (rowOff > 1 && rowOff < 255)) return false;
      }
    return true;
  }));
  ASSERT_TRUE(SUCCEEDED(control->Stop()));
}

// An in-memory IStream; its bytes() shows exactly what Save wrote.
ComPtr<IStream> newStream() {
  ComPtr<IStream> stream;
  platform::com::newObject<platform::com::MemoryStream>(IID_IStream, stream.putVoid());
  return stream;
}

TEST(ReshaperSettings, SaveLoad_ThreeFieldsIn36BytesAndDirtyAfterAChange) {
  auto f = adopt(new CReshaperFilter());
  // A new filter has nothing to save until a setting changes.
  EXPECT_EQ(f->IsDirty(), S_FALSE);
  f->setInputVideoResolution(14);
  f->setInputVideoColor(3);
  f->setOutputVideoResolution(99);
  EXPECT_EQ(f->IsDirty(), S_OK);
  ULARGE_INTEGER size{};
  f->GetSizeMax(&size);
  // 36 bytes in all. The test checks only the last 12: three little-endian 32-bit codes, input
  // size, output size and colour.
  EXPECT_EQ(size.QuadPart, 36u);
  auto stream = newStream();
  ASSERT_EQ(f->Save(stream.get(), TRUE), S_OK);
  EXPECT_EQ(f->IsDirty(), S_FALSE);
  const auto bytes = static_cast<platform::com::MemoryStream*>(stream.get())->bytes();
  ASSERT_EQ(bytes.size(), 36u);
  const std::uint8_t own[12] = {14, 0, 0, 0, 99, 0, 0, 0, 3, 0, 0, 0};  // input, output, colour
  EXPECT_EQ(std::memcmp(bytes.data() + 24, own, 12), 0);
  // Rewound so Load reads from the first byte.
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  auto g = adopt(new CReshaperFilter());
  ASSERT_EQ(g->Load(stream.get()), S_OK);
  int code = 0;
  g->getInputVideoResolution(&code);
  EXPECT_EQ(code, 14);
  g->getOutputVideoResolution(&code);
  EXPECT_EQ(code, 99);
  g->getInputVideoColor(&code);
  EXPECT_EQ(code, 3);

  // A cut stream fails and the settings stay.
  ComPtr<IStream> cut;
  // Only 30 of the 36 bytes: Load fails and h keeps its default input code 16.
  cut.attach(platform::com::MemoryStream::create({bytes.begin(), bytes.begin() + 30}));
  auto h = adopt(new CReshaperFilter());
  EXPECT_TRUE(FAILED(h->Load(cut.get())));
  h->getInputVideoResolution(&code);
  EXPECT_EQ(code, 16);
}

TEST(ReshaperFilter, AnswersItsInterfacesAndPage) {
  auto f = adopt(new CReshaperFilter());
  CLSID clsid{};
  f->GetClassID(&clsid);
  EXPECT_EQ(clsid, CLSID_Reshaper);
  CAUUID pages{};
  ASSERT_EQ(f->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  EXPECT_EQ(pages.pElems[0], CLSID_ReshaperProp);
  // The caller frees the page array with task memory.
  CoTaskMemFree(pages.pElems);
  ComPtr<IvzReshaper> control;
  // Both control interfaces are reached through QueryInterface on the filter.
  EXPECT_EQ(f->QueryInterface(IID_IvzReshaper, control.putVoid()), S_OK);
  ComPtr<IvzReshaperFrameSize> size;
  EXPECT_EQ(f->QueryInterface(IID_IvzReshaperFrameSize, size.putVoid()), S_OK);
}

}  // namespace
