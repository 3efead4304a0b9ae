// The video renderer under an X server: its window inside an owner window,
// a bad owner, and the off-screen sink.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "colour_source.h"
#include "com_ptr.h"
#include "counting_source.h"
#include "graph_interfaces.h"
#include "largest_allocation.h"
#include "media_classes.h"
#include "png_file.h"
#include "display_variable.h"
#include "private_display.h"
#include "shared_memory.h"
#include "device_interfaces.h"
#include "eventually.h"
#include "video_renderer.h"

// Last: X11's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::devices {
namespace {

using namespace std::chrono_literals;
using testing::CColourSource;
using testing::eventually;

constexpr std::uint32_t kRed = 0xff0000, kBlue = 0x0000ff, kOwnerGrey = 0x404040;
constexpr LONG kVideoWidth = 64, kVideoHeight = 48;

class VideoRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A server of its own: another test's window over the owner would hide
    // the pixels read back.
    ASSERT_TRUE(server.ok()) << "no Xvfb";
    onServer.emplace(server.name().c_str());
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
  }
  // The owners go first, as when a program closes its panel before the
  // renderer: the renderer's window goes with them.
  void TearDown() override {
    if (control) control->Stop();
    for (Window w : owners) XDestroyWindow(display, w);
    XSync(display, False);
    XCloseDisplay(display);
  }

  // Owners side by side on the screen: what XGetImage shows of one is its own.
  Window makeOwner(int width, int height) {
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 400 * static_cast<int>(owners.size()), 0, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0, 0, kOwnerGrey);
    XMapWindow(display, w);
    XSync(display, False);
    owners.push_back(w);
    return w;
  }

  void build(CVideoRenderer::OutputEnum output = CVideoRenderer::OutputEnum::Auto) {
    platform::media::registerMediaClasses();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()),
              S_OK);
    control = graph.as<IMediaControl>();
    window = graph.as<IVideoWindow>();
    basic = graph.as<IBasicVideo>();
    HRESULT hr = S_OK;
    source = com::ComPtr<CColourSource>(new CColourSource(&hr, kVideoWidth, kVideoHeight));
    renderer = com::ComPtr<CVideoRenderer>(new CVideoRenderer(&hr, output));
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(graph->AddFilter(source.get(), u"Source"), S_OK);
    ASSERT_EQ(graph->AddFilter(renderer.get(), u"Renderer"), S_OK);
    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), renderer->GetPin(0), nullptr), S_OK);
  }

  void place(OAHWND owner, LONG left, LONG top, LONG width, LONG height) {
    ASSERT_EQ(window->put_AutoShow(OAFALSE), S_OK);
    ASSERT_EQ(window->put_Owner(owner), S_OK);
    ASSERT_EQ(window->put_WindowStyle(0x46000000), S_OK);
    ASSERT_EQ(window->put_Left(left), S_OK);
    ASSERT_EQ(window->put_Top(top), S_OK);
    ASSERT_EQ(window->put_Width(width), S_OK);
    ASSERT_EQ(window->put_Height(height), S_OK);
    ASSERT_EQ(window->put_Visible(OATRUE), S_OK);
  }

  // Runs the picture in a 64 x 48 window at 10, 10 of `owner` until `seen`
  // (the owner or an ancestor) shows it there, then pauses; answers the
  // frames rendered.
  long showThenPause(Window owner, Window seen) {
    build();
    place(owner, 10, 10, 64, 48);
    EXPECT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(eventually([&] { return pixel(seen, 40, 30) == kRed; }));
    EXPECT_EQ(control->Pause(), S_OK);
    return renderer->framesRendered();
  }

  // The owner's pixel as the screen shows it (children included).
  std::uint32_t pixel(Window w, int x, int y) {
    XImage* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xffffffff;
    const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xffffff;
    XDestroyImage(image);
    return value;
  }

  // The renderer's current image's centre pixel.
  std::uint32_t currentImageCentre() {
    LONG size = 0;
    if (basic->GetCurrentImage(&size, nullptr) != S_OK) return 0xffffffff;
    std::vector<LONG> buffer(static_cast<std::size_t>(size) / sizeof(LONG) + 1);
    if (basic->GetCurrentImage(&size, buffer.data()) != S_OK) return 0xffffffff;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * 3 + 3) & ~std::size_t{3};
    const std::uint8_t* p = bytes + sizeof header + stride * static_cast<std::size_t>(header.biHeight / 2) +
                            static_cast<std::size_t>(header.biWidth / 2) * 3;
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
  }

  void saveScreenshot(Window w, int width, int height, const std::string& name) {
    XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const auto v = static_cast<std::uint32_t>(XGetPixel(image, x, y));
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v)});
      }
    XDestroyImage(image);
    EXPECT_TRUE(testing::writePng(std::string(VZ_TEST_OUTPUT_DIR) + "/" + name, width, height, rgb));
  }

  PrivateDisplay server;  // outlives every connection to it
  std::optional<DisplayVariable> onServer;
  Display* display = nullptr;
  std::vector<Window> owners;
  com::ComPtr<IGraphBuilder> graph;
  com::ComPtr<IMediaControl> control;
  com::ComPtr<IVideoWindow> window;
  com::ComPtr<IBasicVideo> basic;
  com::ComPtr<CColourSource> source;
  com::ComPtr<CVideoRenderer> renderer;
};

TEST_F(VideoRendererTest, ColourAppearsInsideTheOwnerAndFollowsOwnerAndSize) {
  const Window first = makeOwner(320, 240);
  build();
  ASSERT_TRUE(renderer->onScreen());
  place(first, 40, 30, 100, 80);
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(eventually([&] { return renderer->framesRendered() > 2; }));

  LONG width = 0, height = 0;
  EXPECT_EQ(basic->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(width, kVideoWidth);
  EXPECT_EQ(height, kVideoHeight);
  EXPECT_EQ(currentImageCentre(), kRed);
  EXPECT_TRUE(eventually([&] { return pixel(first, 40 + 50, 30 + 40) == kRed; }));
  EXPECT_EQ(pixel(first, 40 + 99, 30 + 79), kRed);  // the picture fills the window
  EXPECT_EQ(pixel(first, 39, 29), kOwnerGrey);     // and only the window
  EXPECT_EQ(pixel(first, 40 + 100, 30 + 80), kOwnerGrey);
  saveScreenshot(first, 320, 240, "video_renderer_owner.png");

  // Another colour, another owner, another size.
  source->setColour(kBlue);
  const Window second = makeOwner(200, 200);
  ASSERT_EQ(window->put_Owner(second), S_OK);
  ASSERT_EQ(window->put_Width(150), S_OK);
  OAHWND owner = 0;
  EXPECT_EQ(window->get_Owner(&owner), S_OK);
  EXPECT_EQ(owner, second);
  EXPECT_TRUE(eventually([&] { return pixel(second, 40 + 140, 30 + 70) == kBlue; }));
  EXPECT_EQ(pixel(second, 40 + 151, 30 + 40), kOwnerGrey);
  EXPECT_TRUE(eventually([&] { return pixel(first, 40 + 50, 30 + 40) == kOwnerGrey; }));
  EXPECT_TRUE(eventually([&] { return currentImageCentre() == kBlue; }));
}

TEST_F(VideoRendererTest, PausedPictureComesBackWhenUncovered) {
  const Window owner = makeOwner(160, 120);
  const long shown = showThenPause(owner, owner);
  ASSERT_FALSE(HasFailure());
  // A window over the owner, then gone: the server leaves the area to be repainted.
  const Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 160, 120, 0, 0, 0);
  XMapRaised(display, cover);
  XSync(display, False);
  XDestroyWindow(display, cover);
  XSync(display, False);
  EXPECT_TRUE(eventually([&] { return pixel(owner, 40, 30) == kRed; }));
  EXPECT_EQ(renderer->framesRendered(), shown) << "repainted, not rendered again";
}

// The owner scrolled inside its viewport, as a program's scroll box does:
// out of view the video window holds no picture buffer; back in view, the
// paused picture comes back without a frame rendered.
TEST_F(VideoRendererTest, ScrolledOutOfViewHoldsNothingAndThePausedPictureComesBack) {
  const Window viewport = makeOwner(160, 120);
  const Window content = XCreateSimpleWindow(display, viewport, 0, 0, 160, 400, 0, 0, kOwnerGrey);
  XMapWindow(display, content);
  XSync(display, False);
  const std::size_t before = shared_memory::bytesMadeBy(getpid());
  const long shown = showThenPause(content, viewport);
  ASSERT_FALSE(HasFailure());
  const bool shared = shared_memory::bytesMadeBy(getpid()) > before;

  XMoveWindow(display, content, 0, -200);
  XSync(display, False);
  EXPECT_TRUE(eventually([&] { return pixel(viewport, 40, 30) == kOwnerGrey; }));
  if (shared) {
    EXPECT_TRUE(eventually([&] { return shared_memory::bytesMadeBy(getpid()) == before; }));
  }

  XMoveWindow(display, content, 0, 0);
  XSync(display, False);
  EXPECT_TRUE(eventually([&] { return pixel(viewport, 40, 30) == kRed; }));
  EXPECT_EQ(renderer->framesRendered(), shown) << "repainted, not rendered again";
}

TEST_F(VideoRendererTest, OwnerThatIsNoWindowIsRefusedAndChangesNothing) {
  const Window owner = makeOwner(160, 120);
  build();
  place(owner, 0, 0, 64, 48);
  // An id no client holds (the server's resource ids of a client share its base).
  const OAHWND bogus = (owner | 0xfffff) - 1;
  EXPECT_EQ(window->put_Owner(bogus), E_INVALIDARG);
  OAHWND current = 0;
  EXPECT_EQ(window->get_Owner(&current), S_OK);
  EXPECT_EQ(current, owner);
  ASSERT_EQ(control->Run(), S_OK);
  EXPECT_TRUE(eventually([&] { return pixel(owner, 32, 24) == kRed; }));
  // The trap put the previous error handler back: X still works.
  EXPECT_EQ(window->put_Owner(0), S_OK);
}

TEST_F(VideoRendererTest, OffScreenSinkCountsFramesAndKeepsTheImage) {
  build(CVideoRenderer::OutputEnum::OffScreen);
  EXPECT_FALSE(renderer->onScreen());
  EXPECT_EQ(window->put_Owner(12345), S_OK);  // nothing to adopt: the value is kept
  EXPECT_EQ(window->put_Width(200), S_OK);
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(eventually([&] { return renderer->framesRendered() > 5; }));
  EXPECT_EQ(currentImageCentre(), kRed);
  LONG width = 0, visible = 0;
  EXPECT_EQ(window->get_Width(&width), S_OK);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(window->get_Visible(&visible), S_OK);
  EXPECT_EQ(visible, OATRUE);  // auto-show
}

TEST_F(VideoRendererTest, WithoutADisplayTheRendererWorksOffScreen) {
  {
    const DisplayVariable none(nullptr);
    build();
  }
  EXPECT_FALSE(renderer->onScreen());
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(eventually([&] { return renderer->framesRendered() > 2; }));
  EXPECT_EQ(currentImageCentre(), kRed);
}

TEST_F(VideoRendererTest, CurrentImageBeforeConnectionAndWithAShortBuffer) {
  HRESULT hr = S_OK;
  com::ComPtr<CVideoRenderer> alone(new CVideoRenderer(&hr, CVideoRenderer::OutputEnum::OffScreen));
  LONG size = 0;
  EXPECT_EQ(alone->GetCurrentImage(&size, nullptr), VFW_E_NOT_CONNECTED);
  build(CVideoRenderer::OutputEnum::OffScreen);
  ASSERT_EQ(basic->GetCurrentImage(&size, nullptr), S_OK);
  EXPECT_EQ(size, static_cast<LONG>(sizeof(BITMAPINFOHEADER) + kVideoWidth * 3 * kVideoHeight));
  std::vector<LONG> buffer(static_cast<std::size_t>(size));
  EXPECT_EQ(basic->GetCurrentImage(&size, buffer.data()), E_UNEXPECTED);  // no frame yet
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(eventually([&] { return renderer->framesRendered() > 0; }));
  LONG shortSize = size - 1;
  EXPECT_EQ(basic->GetCurrentImage(&shortSize, buffer.data()), E_OUTOFMEMORY);
}

// A type announces a picture; memory for it is taken when a whole one
// arrives. Types and window sides beyond the system's picture limit are
// refused and change nothing.
TEST_F(VideoRendererTest, NoMemoryForAnnouncedPicturesAndNothingBeyondTheLimit) {
  constexpr LONG kSide = platform::media::kMaxPictureSide;
  HRESULT hr = S_OK;
  com::ComPtr<CVideoRenderer> alone(new CVideoRenderer(&hr, CVideoRenderer::OutputEnum::Auto));
  ASSERT_TRUE(alone->onScreen());
  const CMediaType largest = mediabase::testing::makeRgb24Type(kSide, -kSide);
  largest_allocation::reset();
  ASSERT_EQ(alone->SetMediaType(&largest), S_OK);
  EXPECT_LT(largest_allocation::bytes(), std::size_t{1} << 20) << "memory taken for a picture that never came";
  LONG width = 0, height = 0;
  ASSERT_EQ(alone->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(width, kSide);
  EXPECT_EQ(height, kSide);
  const CMediaType beyond = mediabase::testing::makeRgb24Type(16384, -16384);
  EXPECT_EQ(alone->SetMediaType(&beyond), VFW_E_TYPE_NOT_ACCEPTED);
  ASSERT_EQ(alone->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(width, kSide) << "a refused type changed the picture";

  struct Row {
    LONG side;
    HRESULT result;
  };
  for (const Row& row : {Row{0, E_INVALIDARG}, Row{-1, E_INVALIDARG}, Row{kSide + 1, E_INVALIDARG},
                         Row{30000, E_INVALIDARG}, Row{kSide, S_OK}, Row{320, S_OK}}) {
    LONG before = 0;
    ASSERT_EQ(alone->get_Width(&before), S_OK);
    EXPECT_EQ(alone->put_Width(row.side), row.result) << row.side;
    EXPECT_EQ(alone->put_Height(row.side), row.result) << row.side;
    LONG after = 0;
    ASSERT_EQ(alone->get_Width(&after), S_OK);
    EXPECT_EQ(after, row.result == S_OK ? row.side : before) << row.side;
  }
}

}  // namespace
}  // namespace platform::devices
