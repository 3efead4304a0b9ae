/*
 * Implements the helpers the engine's tests share: a process-wide copy of the test module store,
 * registered once; polling waits; engine options with short mediator times; an event recorder the
 * engine calls back into; and an engine holder that shuts its engine down on destruction.
 * currentPicture asks the renderer twice, first for the image's size and then for the image, and
 * turns the bitmap into top-down RGB rows; waitForPicture polls it until the size matches.
 * dvFrames writes a short DV clip to a temporary file once per process and splits it into
 * fixed-size frames.
 */
#include "pellam_testing.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "com_ptr.h"
#include "graph_interfaces.h"
#include "png_file.h"
#include "temporary_registry.h"
#include "test_clip.h"
#include "vzFilter.h"
#include "vzVideoRenderFilter.h"

namespace pellamtest {

bool registerModules() {
  static TemporaryRegistry registry;
  // Function-local statics: the store is copied on the first call only, and later calls answer
  // that first outcome, a failure included.
  static const bool registered = registry.copyStore(VZ_PELLAM_TEST_STORE);
  return registered;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  // Checked once more after the limit, so a condition that came true during the last sleep still
  // counts.
  return condition();
}

PellamOptions testOptions(const koString& group, std::uint32_t statusLifetimeMs) {
  PellamOptions options;
  options.group = group;
  options.statusLifetimeMs = statusLifetimeMs;
  options.mediatorNotifyMs = 100;
  options.mediatorLostMs = 600;
  options.mediatorDetectedBlankMs = 150;
  options.mediatorLostBlankMs = 150;
  return options;
}

int EventLog::callback(const char* event, std::intptr_t datum, void* user) {
  auto* log = static_cast<EventLog*>(user);
  // Every accessor takes this same mutex, so the callback and the readers never touch the list at
  // once.
  std::lock_guard<std::mutex> lock(log->_mutex);
  log->_events.emplace_back(event);
  log->_lastDatum = datum;
  return 0;
}

std::vector<std::string> EventLog::events() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _events;
}

int EventLog::count(const std::string& event) const {
  std::lock_guard<std::mutex> lock(_mutex);
  int n = 0;
  for (const std::string& e : _events) n += e == event;
  return n;
}

void EventLog::clear() {
  std::lock_guard<std::mutex> lock(_mutex);
  // The last datum stays as it was.
  _events.clear();
}

std::intptr_t EventLog::lastDatum() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _lastDatum;
}

Engine::Engine(const PellamOptions& options, HWND owner) : _engine(new Pellam(options)) {
  _started = _engine->initialize(owner);
  // Events are recorded only for an engine that initialized; a failed one is also never shut down.
  if (_started) _engine->setCallbackFunction(&EventLog::callback, &_events);
}

Engine::~Engine() { shutdown(); }

void Engine::shutdown() {
  // Cleared so that the destructor, after an explicit shutdown, does nothing more.
  if (_started) _engine->shutdown();
  _started = false;
}

Picture currentPicture(const Pellam& engine) {
  vzVideoRenderFilter* renderer = engine.videoRender();
  if (renderer == nullptr || renderer->getBaseFilter() == nullptr) return {};
  platform::com::ComPtr<IBasicVideo> video;
  if (renderer->getBaseFilter()->QueryInterface(IID_IBasicVideo, video.putVoid()) != S_OK || !video) return {};
  LONG size = 0;
  // The first call, without a buffer, only answers the size; a size not above the header means
  // there is no image yet.
  if (video->GetCurrentImage(&size, nullptr) != S_OK || size <= static_cast<LONG>(sizeof(BITMAPINFOHEADER))) return {};
  // Rounded up to whole LONGs so that the buffer is aligned for the header: 10 bytes give (10 + 3)
  // / 4 = 3 LONGs.
  std::vector<LONG> buffer((static_cast<std::size_t>(size) + sizeof(LONG) - 1) / sizeof(LONG));
  if (video->GetCurrentImage(&size, buffer.data()) != S_OK) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
  BITMAPINFOHEADER h;
  std::memcpy(&h, bytes, sizeof h);
  // Only 24- and 32-bit pixels are converted; any other depth answers an empty picture.
  const int width = h.biWidth, height = std::abs(h.biHeight), pixel = h.biBitCount / 8;
  if (width <= 0 || height <= 0 || (pixel != 3 && pixel != 4)) return {};
  // Rows are padded to 4 bytes: a width of 3 at 3 bytes per pixel gives 9, stored as 12.
  const std::size_t stride = (static_cast<std::size_t>(width) * pixel + 3) & ~std::size_t{3};
  // The header and all rows must fit in the size the renderer reported.
  if (sizeof h + stride * static_cast<std::size_t>(height) > static_cast<std::size_t>(size)) return {};
  Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    const int row = h.biHeight > 0 ? height - 1 - y : y;  // bottom-up unless the height is negative
    const std::uint8_t* src = bytes + sizeof h + stride * static_cast<std::size_t>(row);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = src + static_cast<std::size_t>(x) * pixel;
      std::uint8_t* d = &picture.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // The bitmap stores blue, green, red; the picture keeps red, green, blue.
      d[0] = p[2];
      d[1] = p[1];
      d[2] = p[0];
    }
  }
  return picture;
}

Picture waitForPicture(const Pellam& engine, int width, int height, std::chrono::milliseconds limit) {
  Picture picture;
  waitFor(
      [&] {
        picture = currentPicture(engine);
        // The picture answered is the last one taken, even when the size never matched.
        return picture.width == width && picture.height == height;
      },
      limit);
  return picture;
}

void savePicture(const Picture& picture, const std::string& name) {
  if (picture.empty()) return;
  platform::devices::testing::writePng(std::string(VZ_TEST_OUTPUT_DIR) + "/" + name + ".png", picture.width,
                                       picture.height, picture.rgb);
}

bool joined(const vzFilter* up, const vzFilter* down, unsigned pin) {
  if (up == nullptr || down == nullptr || !down->isInputConnected(pin)) return false;
  const koObjectPtr<vzFilter> upstream = down->getUpStreamFilter(pin);
  // Compared by base filter, not by the wrapper pointers.
  return upstream && upstream->getBaseFilter() == up->getBaseFilter();
}

bool connected(const vzFilter* filter) {
  if (filter == nullptr) return false;
  for (unsigned i = 0; i < filter->getNumInputPins(); ++i)
    if (filter->isInputConnected(i)) return true;
  for (unsigned i = 0; i < filter->getNumOutputPins(); ++i)
    if (filter->isOutputConnected(i)) return true;
  return false;
}

const std::vector<std::vector<std::uint8_t>>& dvFrames() {
  static const std::vector<std::vector<std::uint8_t>> frames = [] {
    // One frame of 625/50 DV.
    constexpr std::size_t kFrameSize = 144000;
    std::vector<std::vector<std::uint8_t>> out;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("pellam_dv_" + std::to_string(::getpid()) + ".dv");
    platform::sysfilters::testing::ClipSpec spec;
    spec.container = "dv";
    spec.videoEncoder = "dvvideo";
    spec.width = 720;
    spec.height = 576;
    spec.fps = 25;
    spec.frames = 5;
    spec.sampleRate = 48000;
    spec.seconds = 0.2;
    // A failed write leaves the frames empty for the rest of the process, since the static is made
    // once.
    if (!platform::sysfilters::testing::writeClip(path.string(), spec)) return out;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // Trailing bytes short of a whole frame are dropped.
    for (std::size_t at = 0; at + kFrameSize <= file.size(); at += kFrameSize)
      out.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + kFrameSize));
    return out;
  }();
  return frames;
}

}  // namespace pellamtest
