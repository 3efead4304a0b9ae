/*
 * Sends a live clock picture across a multicast group and receives it back, checking each stage.
 * runSender, run in a child process started from this same executable with --send, builds a graph
 * of the digital clock feeding Outflux, sends for a given number of seconds and prints "sent N".
 * run builds a graph around Influx, spawns the sender with its standard output on a pipe, waits
 * for Influx's reconnect event, then adds and connects the video renderer and runs the graph.
 * While running, it counts received frames over a timed window and saves the renderer's image as a
 * PNG, counting distinct colours. It then reads the sender's line, reaps the process and returns
 * the number of failed checks; both sides rely on the shared group and port constants.
 */
#include "picture_road.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "com_ptr.h"
#include "device_classes.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "IvzDigitalClock.h"
#include "IvzInflux.h"
#include "IvzOutflux.h"
#include "media_classes.h"
#include "runtime.h"

extern char** environ;

namespace picture_road {

namespace {

using platform::com::ComPtr;
using namespace std::chrono_literals;

// Outflux and Influx get the group and port from these same constants, so the two processes meet
// on one group and port.
constexpr const char* kGroup = "234.5.6.7";
constexpr unsigned short kPort = 8100;  // the main video's port
constexpr int kResolution = 4;          // 320 x 240
constexpr int kFrameRate = 10;

// On failure CoCreateInstance leaves p empty and the HRESULT is dropped, so callers test the
// result as a boolean.
template <class I>
ComPtr<I> create(const CLSID& clsid) {
  ComPtr<I> p;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, p.putVoid());
  return p;
}

// Walks the pins one at a time and returns the first one facing direction; it returns empty when
// enumeration fails or runs out.
ComPtr<IPin> firstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
  ComPtr<IEnumPins> pins;
  if (filter->EnumPins(pins.put()) != S_OK) return {};
  for (;;) {
    ComPtr<IPin> pin;
    if (pins->Next(1, pin.put(), nullptr) != S_OK) return {};
    PIN_DIRECTION d{};
    if (pin->QueryDirection(&d) == S_OK && d == direction) return pin;
  }
}

ComPtr<IGraphBuilder> newGraph() {
  // The media classes are registered before the filter graph is created from its class ID.
  platform::media::registerMediaClasses();
  return create<IGraphBuilder>(CLSID_FilterGraph);
}

void report(bool ok, const std::string& what, int& failures) {
  std::printf("  %-4s %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// Waits for Influx's request to be connected (the received type settled).
bool waitForReconnect(IMediaEventEx* events, std::chrono::seconds limit) {
  // Polls in 100 ms waits until the deadline; every event fetched is freed, and any that is not
  // the reconnect request is discarded.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (events->GetEvent(&code, &p1, &p2, 100) != S_OK) continue;
    events->FreeEventParams(code, p1, p2);
    if (code == EC_INFLUX_RECONNECT) return true;
  }
  return false;
}

// The renderer's current image as a PNG; false when there is none.
bool saveScreenshot(IBaseFilter* renderer, const std::string& path, int* colours) {
  // The first call, with no buffer, only learns the image size, which must exceed the header for
  // any pixels to follow.
  auto video = ComPtr<IBaseFilter>(renderer).as<IBasicVideo>();
  LONG size = 0;
  if (!video || video->GetCurrentImage(&size, nullptr) != S_OK || size <= static_cast<LONG>(sizeof(BITMAPINFOHEADER)))
    return false;
  // The size is rounded up to whole LONG elements so the header is read from aligned memory, e.g.
  // 10 bytes with 4-byte elements gives 3.
  std::vector<LONG> buffer((static_cast<std::size_t>(size) + sizeof(LONG) - 1) / sizeof(LONG));
  if (video->GetCurrentImage(&size, buffer.data()) != S_OK) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
  BITMAPINFOHEADER h;
  // Copying the header out avoids reading a struct straight through a reinterpreted byte pointer.
  std::memcpy(&h, bytes, sizeof h);
  const int width = h.biWidth, height = std::abs(h.biHeight), pixel = h.biBitCount / 8;
  // Only 24- and 32-bit pixels are handled; anything else counts as no screenshot.
  if (width <= 0 || height <= 0 || (pixel != 3 && pixel != 4)) return false;
  // Rows are padded to a multiple of 4 bytes, e.g. 321 pixels at 3 bytes take 963 bytes, stored as
  // 964.
  const std::size_t stride = (static_cast<std::size_t>(width) * pixel + 3) & ~std::size_t{3};
  // Rejects an image whose rows would reach past the bytes actually returned.
  if (sizeof h + stride * static_cast<std::size_t>(height) > static_cast<std::size_t>(size)) return false;
  QImage image(width, height, QImage::Format_RGB888);
  std::set<std::uint32_t> seen;
  for (int y = 0; y < height; ++y) {
    const int row = h.biHeight > 0 ? height - 1 - y : y;  // bottom-up unless the height is negative
    const std::uint8_t* src = bytes + sizeof h + stride * static_cast<std::size_t>(row);
    std::uint8_t* dst = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = src + static_cast<std::size_t>(x) * pixel;
      // Source pixels are stored blue, green, red; QImage's RGB888 wants red first.
      dst[3 * x] = p[2];
      dst[3 * x + 1] = p[1];
      dst[3 * x + 2] = p[0];
      // The set stops growing at 64 colours, enough to tell a single colour from a real picture
      // while keeping the per-pixel cost low.
      if (seen.size() < 64) seen.insert(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16);
    }
  }
  *colours = static_cast<int>(seen.size());
  return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

int runSender(int seconds) {
  CoInitialize(nullptr);
  auto graph = newGraph();
  auto clockFilter = create<IBaseFilter>(CLSID_DigitalClock);
  auto outflux = create<IBaseFilter>(CLSID_Outflux);
  if (!graph || !clockFilter || !outflux) {
    std::fprintf(stderr, "sender: the digital clock or Outflux is not registered\n");
    return 1;
  }
  auto clock = clockFilter.as<IvzDigitalClock>();
  // The clock's output format and Outflux's destination are set before the two filters are
  // connected and run.
  clock->setOutputVideoResolution(kResolution);
  clock->setFrameRate(kFrameRate);
  clock->setFontSize(64);
  clock->setHeaderString("Kestova");
  clock->setFooterString("Varzel\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\xE3\x82\xA6\xE3\x82\xA7\xE3\x82\xA2");
  auto out = outflux.as<IvzOutflux>();
  out->setAddress(kGroup);
  out->setPort(kPort);
  out->setMaximumPacketSize(8192);
  out->setMaximumTransmissionRate(100'000'000);
  graph->AddFilter(clockFilter.get(), u"DigitalClockFilter");
  graph->AddFilter(outflux.get(), u"VideoSenderMain");
  if (graph->ConnectDirect(firstPin(clockFilter.get(), PINDIR_OUTPUT).get(),
                           firstPin(outflux.get(), PINDIR_INPUT).get(), nullptr) != S_OK) {
    std::fprintf(stderr, "sender: cannot connect the clock to Outflux\n");
    return 1;
  }
  auto control = graph.as<IMediaControl>();
  // Returning before "sent" is printed leaves the parent with no line, which it reports as a
  // failed sender.
  if (FAILED(control->Run())) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  // The counts restart when the filter stops: read them first.
  unsigned sent = 0;
  out->getNumSentFrames(&sent);
  control->Stop();
  // Standard output is a pipe here and so fully buffered; the flush hands the line to the parent
  // before the filters are torn down.
  std::printf("sent %u\n", sent);
  std::fflush(stdout);
  graph->RemoveFilter(outflux.get());
  graph->RemoveFilter(clockFilter.get());
  return 0;
}

int run(const std::string& self, const std::string& dir) {
  std::printf("Picture road: digital clock -> Outflux -> multicast -> Influx -> video renderer\n");
  int failures = 0;
  CoInitialize(nullptr);
  auto graph = newGraph();
  auto influx = create<IBaseFilter>(CLSID_Influx);
  auto renderer = create<IBaseFilter>(CLSID_VideoRenderer);
  report(graph && influx && renderer, "Influx and the video renderer created from the registered plug-ins", failures);
  // When creation fails, only that one failure is returned and nothing is spawned.
  if (failures) return failures;
  auto in = influx.as<IvzInflux>();
  in->setAddress(kGroup);
  in->setPort(kPort);
  // Only Influx goes into the graph now; the renderer is added once the reconnect event says the
  // received type is known.
  graph->AddFilter(influx.get(), u"VideoReceiver(Main)");
  auto events = graph.as<IMediaEventEx>();

  // The sender runs in its own process; its summary comes through a pipe.
  constexpr int kSendSeconds = 8;
  int fds[2];
  // A pipe that cannot be made counts as one more failure.
  if (pipe(fds) != 0) return failures + 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, and its copy of the read end is
  // closed.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string seconds = std::to_string(kSendSeconds);
  char* args[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--send"), const_cast<char*>(seconds.c_str()),
                  nullptr};
  pid_t sender = 0;
  // environ is passed so the sender runs in the same environment as this process.
  const int spawned = posix_spawn(&sender, self.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the write end so the read below sees end of file if the sender exits without
  // writing.
  close(fds[1]);
  report(spawned == 0, "sender process started (" + self + " --send " + seconds + ")", failures);
  if (spawned != 0) {
    close(fds[0]);
    return failures;
  }

  // The sender needs up to 5 s for its first frames to reach Influx.
  const bool asked = waitForReconnect(events.get(), std::chrono::seconds(5));
  report(asked, "Influx asks to be connected once the clock's frames arrive", failures);
  bool connected = false;
  if (asked) {
    graph->AddFilter(renderer.get(), u"VideoRender");
    connected = graph->ConnectDirect(firstPin(influx.get(), PINDIR_OUTPUT).get(),
                                     firstPin(renderer.get(), PINDIR_INPUT).get(), nullptr) == S_OK;
    report(connected, "Influx connected to the video renderer", failures);
  }
  unsigned before = 0, after = 0, received = 0;
  double elapsed = 0;
  if (connected) {
    auto control = graph.as<IMediaControl>();
    control->Run();
    // One second is left for the stream to settle before the counted window.
    std::this_thread::sleep_for(1s);  // the first frames settle
    in->getNumReceivedFrames(&before);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(3s);
    in->getNumReceivedFrames(&after);
    // The real length of the window, so the rate does not assume the sleep was exactly 3 s.
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string png = dir + "/picture.png";
    int colours = 0;
    const bool saved = saveScreenshot(renderer.get(), png, &colours);
    report(saved, "screenshot of the received picture: " + png, failures);
    report(colours > 1, "the picture shows more than one colour (" + std::to_string(colours) + ")", failures);
    in->getNumReceivedFrames(&received);  // the counts restart when the filter stops
    control->Stop();
  }

  // The sender's count, when it has finished.
  char line[64] = {};
  // Blocks until the sender writes its line or exits; since it sends for 8 s, this also waits for
  // it to finish. At most 63 bytes are read, keeping the buffer zero-terminated.
  const ssize_t n = read(fds[0], line, sizeof line - 1);
  close(fds[0]);
  int status = 0;
  waitpid(sender, &status, 0);
  unsigned sent = 0;
  // The sender counts as finished only with a parsable "sent N" line and a normal exit with status
  // 0.
  const bool senderOk = n > 0 && std::sscanf(line, "sent %u", &sent) == 1 && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
  report(senderOk, "sender process finished", failures);
  // Frames over the timed window, e.g. counts of 10 then 40 over 3.0 s give 10 frames/s.
  const double rate = elapsed > 0 ? (after - before) / elapsed : 0;
  report(received > 0 && rate > 0, "frames received", failures);
  std::printf("picture road: %u frames sent in %d s, %u frames received in the %.0f s the receiver ran, "
              "%.1f frames/s received (clock at %d frames/s)\n",
              sent, kSendSeconds, received, elapsed + 1, rate, kFrameRate);
  graph->RemoveFilter(renderer.get());
  graph->RemoveFilter(influx.get());
  return failures;
}

}  // namespace picture_road
