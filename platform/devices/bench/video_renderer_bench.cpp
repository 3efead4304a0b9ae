// Frames per second of 1920x1080 RGB24 pictures: through the video renderer
// (graph, window, XShm) against a plain loop converting and putting the same
// frames with XShmPutImage. Run under an X server at least 1920x1080:
//   xvfb-run -s "-screen 0 1920x1080x24" build/.../video_renderer_bench
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_usage.h"
#include "colour_source.h"
#include "com_ptr.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "device_interfaces.h"
#include "video_renderer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Both the window and the XShm image take this size, so the screen must be at least 1920x1080.
constexpr int kWidth = 1920, kHeight = 1080;
// Each measured pass runs this long; 180 frames in 3.0 s gives 60.0 frames per second.
constexpr auto kSpan = 3s;

// Gives fractional seconds, so the rate is not rounded to whole seconds.
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The plain loop: RGB24 frames converted into one XShm image and put, waiting for the server each time.
void plainLoop(double* withConversion, double* putOnly) {
  // A connection of its own, separate from the one the renderer opens later.
  Display* display = XOpenDisplay(nullptr);
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr, &shm,
                                  kWidth, kHeight);
  // The segment is sized by the server's row stride times the height, which can exceed 1920 × 4
  // bytes.
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  XShmAttach(display, &shm);
  XSync(display, False);
  // Marked for removal only after the XSync lets the server attach; the segment lives until both
  // sides detach.
  shmctl(shm.shmid, IPC_RMID, nullptr);

  // RGB24 source rows of 1920 × 3 = 5760 bytes each.
  const platform::devices::FrameLayout layout{kWidth, kHeight, 3, kWidth * 3, false};
  // Two distinct frames alternate, so each conversion reads data different from the last: frame 0
  // a repeating byte ramp, frame 1 all 0x80.
  std::vector<std::vector<std::uint8_t>> frames(2, std::vector<std::uint8_t>(layout.imageSize()));
  for (std::size_t i = 0; i < frames[0].size(); ++i) frames[0][i] = static_cast<std::uint8_t>(i), frames[1][i] = 0x80;

  // Pass 0 converts and puts; pass 1 puts the same image only, so the difference is the
  // conversion's cost.
  for (int pass = 0; pass < 2; ++pass) {
    long count = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kSpan) {
      if (pass == 0)
        platform::devices::scaleToXrgb(frames[count % 2].data(), layout, reinterpret_cast<std::uint32_t*>(image->data),
                                       kWidth, kHeight, static_cast<std::size_t>(image->bytes_per_line));
      // No completion event is asked for; the XSync below waits for the server instead.
      XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
      // Counts only frames the server has finished, and keeps the next conversion from writing the
      // image while the server still reads it.
      XSync(display, False);
      ++count;
    }
    (pass == 0 ? *withConversion : *putOnly) = static_cast<double>(count) / seconds(Clock::now() - start);
  }
  // The server detaches the segment before the image and the local mapping go.
  XShmDetach(display, &shm);
  XDestroyImage(image);
  shmdt(shm.shmaddr);
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// Runs a colour source into the video renderer in a filter graph and measures the renderer's own
// count of rendered frames.
double throughRenderer(bool* sharedMemory) {
  using platform::devices::CVideoRenderer;
  using platform::devices::testing::CColourSource;
  // Makes the media classes, the filter graph among them, creatable through CoCreateInstance.
  platform::media::registerMediaClasses();
  platform::com::ComPtr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid());
  auto control = graph.as<IMediaControl>();
  HRESULT hr = S_OK;
  platform::com::ComPtr<CColourSource> source(new CColourSource(&hr, kWidth, kHeight));
  platform::com::ComPtr<CVideoRenderer> renderer(new CVideoRenderer(&hr));
  graph->AddFilter(source.get(), u"Source");
  graph->AddFilter(renderer.get(), u"Renderer");
  // Either a failed connection or a renderer without an on-screen window gives a rate of 0.
  if (graph->ConnectDirect(source->OutputPin(), renderer->GetPin(0), nullptr) != S_OK || !renderer->onScreen()) {
    std::fprintf(stderr, "renderer not on screen\n");
    return 0;
  }
  control->Run();
  // Half a second of running first, so start-up frames stay out of the count.
  std::this_thread::sleep_for(500ms);
  const long first = renderer->framesRendered();
  const auto start = Clock::now();
  std::this_thread::sleep_for(kSpan);
  // The rate comes from the rendered-frame difference over the real elapsed time, not over kSpan.
  const double fps = static_cast<double>(renderer->framesRendered() - first) / seconds(Clock::now() - start);
  control->Stop();
  *sharedMemory = true;
  return fps;
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: devices_renderer_bench\n"
                            "Frames per second of 1920x1080 pictures through the video renderer and a plain\n"
                            "XShm loop; run on an X display at least 1920x1080 (tools/with-display).\n"))
    return 0;
  // Without an X display the benchmark ends with status 1 before measuring anything.
  if (XOpenDisplay(nullptr) == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  double plain = 0, putOnly = 0;
  plainLoop(&plain, &putOnly);
  bool shm = false;
  const double renderer = throughRenderer(&shm);
  std::printf("1920x1080 RGB24 frames per second\n");
  std::printf("  plain loop (convert + XShmPutImage + XSync): %.1f\n", plain);
  std::printf("  plain loop (XShmPutImage + XSync only):      %.1f\n", putOnly);
  std::printf("  through the video renderer:                  %.1f\n", renderer);
  // The ratio is printed as 0 when the plain loop measured nothing.
  std::printf("  renderer / plain loop:                       %.2f\n", plain > 0 ? renderer / plain : 0.0);
  return 0;
}
