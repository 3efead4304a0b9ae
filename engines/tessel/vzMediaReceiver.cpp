/*
 * Runs one received video stream as a graph of two filters. initialize creates the graph manager
 * and both filters, and start runs the receiver filter alone. Each reconnection request then
 * arrives on the event thread, which empties the graph under _lock, connects receiver to renderer,
 * runs it and notifies the owner after leaving _lock. The accessors never take _lock: they copy a
 * filter reference under _stateLock and query that filter directly.
 */
#include "vzMediaReceiver.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "device_interfaces.h"
#include "engine_start.h"
#include "freed_memory.h"
#include "message_box.h"
#include "vzGraphManager.h"
#include "vzInfluxFilter.h"
#include "vzVideoRenderFilter.h"

namespace {

// DV decoders inserted into a stream decode at half size.
constexpr int kDvHalfResolution = 1001;

}  // namespace

vzMediaReceiver::vzMediaReceiver(MediaReceiverProc ownerProc, void* ownerUser)
    : _ownerProc(ownerProc), _ownerUser(ownerUser) {}

// Filters are dropped first, under _stateLock only; the graph manager is then taken out under
// _lock and shut down with no lock held.
vzMediaReceiver::~vzMediaReceiver() {
  releaseFilters();
  endGraphManager();
}

bool vzMediaReceiver::initialize(HWND panel) {
  _panel = panel;
  _valid = false;
  std::lock_guard locked(_lock);
  {
    // Cleared so that a receiver initialized again after a detach shows its window in the next
    // rebuild.
    std::lock_guard<std::mutex> state(_stateLock);
    _errorMessage.makeEmpty();
    _detached = false;
  }
  // Both callbacks get this object as their user pointer, which the static procs cast back.
  _graphManager = new vzGraphManager(&graphEventProc, this, &filtersAddedProc, this);
  // On this failure _graphManager stays set and no filter exists yet; endGraphManager ends it
  // later.
  if (!_graphManager->initialize(true)) return false;
  if (!createFilters()) {
    // Drops whichever filter was made, so the accessors answer their fallbacks.
    releaseFilters();
    return false;
  }
  configureFilters();
  return true;
}

bool vzMediaReceiver::start() {
  std::lock_guard locked(_lock);
  if (!_graphManager) return false;
  // Emptied first, so a repeated start runs the receiver alone rather than beside a previously
  // built chain.
  emptyGraph();
  _graphManager->addFilter(_videoReceiver);
  return _graphManager->start();
}

void vzMediaReceiver::detach() {
  std::lock_guard<std::mutex> state(_stateLock);
  // Set under the same lock buildGraph holds while showing the window: either the build sees the
  // flag and skips showing, or this hide runs after the show.
  _detached = true;
  hideVideoWindow();
}

// Marked detached first, so that a rebuild holding _lock ends at its next step.
bool vzMediaReceiver::shutdown() {
  detach();
  {
    std::lock_guard locked(_lock);
    // Null when initialize was never called or endGraphManager already ran.
    if (_graphManager) emptyGraph();
    releaseFilters();
  }
  // The event thread may be waiting for _lock to rebuild: it finds the
  // receiver detached and ends, so the join below holds no lock.
  endGraphManager();
  return true;
}

void vzMediaReceiver::hideVideoWindow() {
  // Null before initialize and after releaseFilters.
  if (!_videoRender) return;
  _videoRender->setVisible(false);
  // Owner 0 makes the window top level, so it no longer depends on the panel.
  _videoRender->setWindowOwner(0);
}

void vzMediaReceiver::emptyGraph() {
  _graphManager->stop();
  {
    std::lock_guard<std::mutex> state(_stateLock);
    hideVideoWindow();
  }
  // Cleared before the filters leave the graph, so rendererInGraph stops handing out the renderer.
  _rendering = false;
  _graphManager->removeAllFilters();
}

void vzMediaReceiver::endGraphManager() {
  // The local reference keeps the manager alive through its shutdown after the member is cleared.
  koObjectPtr<vzGraphManager> manager;
  {
    std::lock_guard locked(_lock);
    manager = _graphManager;
    _graphManager = nullptr;
  }
  // Outside _lock, so an event thread waiting on _lock can enter, find the manager gone and
  // return.
  if (manager) manager->shutdown();
}

void vzMediaReceiver::graphEventProc(int kind, void* param1, void* param2, void* user) {
  static_cast<vzMediaReceiver*>(user)->onGraphEvent(kind, param1, param2);
}

void vzMediaReceiver::filtersAddedProc(const koObjectPtr<vzFilter>* filters, unsigned count, void* user) {
  static_cast<vzMediaReceiver*>(user)->onFiltersAdded(filters, count);
}

// The accessors do not wait for this: they answer from the renderer, or
// nothing while it is out of the graph. A detach or shutdown meanwhile ends
// the rebuild at its next step.
void vzMediaReceiver::onGraphEvent(int kind, void*, void*) {
  // Every other event kind is ignored.
  if (kind != GraphReconnectRequest) return;
  {
    std::lock_guard locked(_lock);
    // detach takes no _lock, so the flag is checked once _lock is held.
    if (_detached || !_graphManager) return;
    emptyGraph();
    // Checked again because detach may arrive while the graph stops.
    if (_detached) return;
    if (buildGraph() && !_detached) _graphManager->start();
  }
  // Runs whether or not the build succeeded, and outside _lock so the owner may take its own lock.
  platform::releaseFreedMemory();
  if (_ownerProc) _ownerProc(this, _ownerUser);
}

bool vzMediaReceiver::buildGraph() {
  // Set at the start; only a failed connection clears it again.
  _valid = true;
  _graphManager->addFilter(_videoReceiver);
  _graphManager->addFilter(_videoRender);
  // Set as soon as both filters are in the graph, even when the connection below fails; only
  // emptyGraph clears it.
  _rendering = true;
  // The indirect connection lets the graph insert decoders between the two pins; onFiltersAdded
  // sees them during this call.
  if (!_graphManager->connectFilterIndirect(_videoReceiver, 0, _videoRender, 0)) {
    std::lock_guard<std::mutex> state(_stateLock);
    _errorMessage = kDecoderNotFound;
    _valid = false;
    return false;
  }
  // Auto show is off, so the window appears only through the steps below, under _stateLock.
  _graphManager->setVideoWindowAutoShow(false);
  // Shown in the panel unless the owner detached it meanwhile.
  std::lock_guard<std::mutex> state(_stateLock);
  // Still a successful build; the window just stays hidden and unowned.
  if (_detached) return true;
  _videoRender->setWindowOwner(_panel);
  _videoRender->setVisible(true);
  _videoRender->setWindowStyle(kVideoWindowStyle);
  return true;
}

void vzMediaReceiver::onFiltersAdded(const koObjectPtr<vzFilter>* filters, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    IBaseFilter* filter = filters[i] ? filters[i]->getBaseFilter() : nullptr;
    IIPDVDec* dv = nullptr;
    // Filters that are null, have no base filter or lack IIPDVDec are skipped.
    if (!filter || FAILED(filter->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&dv))) || !dv) continue;
    dv->put_IPDisplay(kDvHalfResolution);
    // Balances the reference QueryInterface added; the loop then returns, so only the first DV
    // decoder is configured.
    dv->Release();
    return;
  }
}

bool vzMediaReceiver::createFilters() {
  koObjectPtr<vzVideoRenderFilter> render = new vzVideoRenderFilter("VideoRender");
  koObjectPtr<vzInfluxFilter> receiver = new vzInfluxFilter("VideoReceiver");
  {
    std::lock_guard<std::mutex> state(_stateLock);
    // Published together under _stateLock, so accessors see either no filters or both.
    _videoRender = render;
    _videoReceiver = receiver;
  }
  koString missing;
  // Each missing filter adds one line, so a single box lists all of them.
  if (!_videoRender->isValid()) missing += "\xE3\x83\xBBVideo Renderer\n";
  if (!_videoReceiver->isValid()) missing += "\xE3\x83\xBBMulticast Receiver\n";
  if (missing.isEmpty()) return true;
  const koString text = engines::missingFiltersMessage(koString("The following DirectShow Filter was not found.\n\n") + missing);
  // Passed through "%s", so the text is never read as a format.
  showMessage("%s", text.c_str());
  return false;
}

void vzMediaReceiver::configureFilters() {
  _videoReceiver->setAddress(kDefaultAddress);
  _videoReceiver->setPort(kPort);
  // A time to live of 1 keeps the multicast traffic on the local network.
  _videoReceiver->setTimeToLive(1);
  _videoReceiver->setEnableConnectReceiveMediaType(true);
}

// An accessor that holds a filter meanwhile releases it last.
void vzMediaReceiver::releaseFilters() {
  koObjectPtr<vzVideoRenderFilter> render;
  koObjectPtr<vzInfluxFilter> receiver;
  std::lock_guard<std::mutex> state(_stateLock);
  // The locals are declared before the guard, so they are destroyed after it unlocks and the
  // filters' final release runs outside _stateLock.
  render = std::move(_videoRender);
  receiver = std::move(_videoReceiver);
}

koObjectPtr<vzInfluxFilter> vzMediaReceiver::receiverFilter() const {
  std::lock_guard<std::mutex> state(_stateLock);
  // A counted reference: the filter outlives a concurrent releaseFilters until the caller drops
  // it.
  return _videoReceiver;
}

koObjectPtr<vzVideoRenderFilter> vzMediaReceiver::rendererInGraph() const {
  std::lock_guard<std::mutex> state(_stateLock);
  return _rendering ? _videoRender : nullptr;
}

koString vzMediaReceiver::getErrorMessage() const {
  std::lock_guard<std::mutex> state(_stateLock);
  return _errorMessage;
}

template <typename Result, typename Read>
Result vzMediaReceiver::askReceiver(Result fallback, Read read) const {
  const koObjectPtr<vzInfluxFilter> filter = receiverFilter();
  return filter ? static_cast<Result>(read(*filter)) : fallback;
}

bool vzMediaReceiver::isStreaming() const {
  return askReceiver(false, [](vzInfluxFilter& f) { return f.isStreaming(); });
}

bool vzMediaReceiver::isSocketOpen() const {
  return askReceiver(false, [](vzInfluxFilter& f) { return f.isSocketOpen(); });
}

// Before start, on the owner's thread.
void vzMediaReceiver::setAddress(const koString& address) {
  // Before initialize only the stored text changes; configureFilters then applies the default
  // address.
  _address = address;
  if (const auto filter = receiverFilter()) filter->setAddress(address);
}

unsigned vzMediaReceiver::getReceiveRate() const {
  return askReceiver(0u, [](vzInfluxFilter& f) { return f.getReceiveRate(); });
}

unsigned vzMediaReceiver::getFrameRate() const {
  return askReceiver(0u, [](vzInfluxFilter& f) { return f.getFrameRate(); });
}

unsigned vzMediaReceiver::getNumDropPackets() const {
  return askReceiver(0u, [](vzInfluxFilter& f) { return f.getNumDropPackets(); });
}

unsigned vzMediaReceiver::getNumDropFrames() const {
  return askReceiver(0u, [](vzInfluxFilter& f) { return f.getNumDropFrames(); });
}

unsigned vzMediaReceiver::getPacketSize() const {
  return askReceiver(0u, [](vzInfluxFilter& f) { return f.getPacketSize(); });
}

koString vzMediaReceiver::getMediaTypeString() const {
  return askReceiver(koString(), [](vzInfluxFilter& f) { return f.getMediaTypeString(); });
}

koString vzMediaReceiver::getCaption() const {
  const auto filter = receiverFilter();
  if (!filter) return koString();
  unsigned char data[vzInfluxFilter::kMaxUserData] = {};
  unsigned length = 0;
  filter->getUserData(data, length);
  // Clamps whatever length the filter reports to the buffer.
  if (length > sizeof data) length = sizeof data;
  const void* end = std::memchr(data, 0, length);
  // For example, length 5 with bytes a, b, 0, c, d gives n = 2; with no zero byte n stays 5.
  const unsigned n = end ? static_cast<unsigned>(static_cast<const unsigned char*>(end) - data) : length;
  // One byte more than the data, so a full buffer without a zero still gets its terminator.
  char text[sizeof data + 1];
  std::memcpy(text, data, n);
  text[n] = '\0';
  return koString(text);
}

void vzMediaReceiver::setVideoPosition(int left, int top) {
  if (const auto render = rendererInGraph()) render->setVideoWindowPosition(left, top);
}

void vzMediaReceiver::getVideoPosition(int& left, int& top) const {
  left = top = 0;
  if (const auto render = rendererInGraph()) render->getVideoWindowPosition(left, top);
}

void vzMediaReceiver::setVideoSize(unsigned width, unsigned height) {
  if (const auto render = rendererInGraph()) render->setVideoWindowSize(width, height);
}

void vzMediaReceiver::getVideoSize(unsigned& width, unsigned& height) const {
  width = height = 1;
  if (const auto render = rendererInGraph()) render->getVideoWindowSize(width, height);
}

void vzMediaReceiver::getVideoResolution(unsigned& width, unsigned& height) const {
  width = height = 0;
  if (const auto render = rendererInGraph()) render->getVideoResolution(width, height);
}

void vzMediaReceiver::showMessage(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  // Longer texts are truncated to 1023 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  platform::messageBox(text, "Error", platform::MessageBoxButtons::Ok);
}
