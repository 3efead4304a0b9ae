#include "vzMediaReceiver.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "device_interfaces.h"
#include "message_box.h"
#include "vzAutoLock.h"
#include "vzGraphManager.h"
#include "vzInfluxFilter.h"
#include "vzVideoRenderFilter.h"

namespace {

// DV decoders inserted into a stream decode at half size.
constexpr int kDvHalfResolution = 1001;

}  // namespace

vzMediaReceiver::vzMediaReceiver(MediaReceiverProc ownerProc, void* ownerUser)
    : _ownerProc(ownerProc), _ownerUser(ownerUser) {}

vzMediaReceiver::~vzMediaReceiver() {
  releaseFilters();
  endGraphManager();
}

bool vzMediaReceiver::initialize(HWND panel) {
  _panel = panel;
  _valid = false;
  vzAutoLock locked(_lock);
  _errorMessage.makeEmpty();
  _detached = false;
  _graphManager = new vzGraphManager(&graphEventProc, this, &filtersAddedProc, this);
  if (!_graphManager->initialize(true)) return false;
  if (!createFilters()) {
    releaseFilters();
    return false;
  }
  configureFilters();
  return true;
}

bool vzMediaReceiver::start() {
  vzAutoLock locked(_lock);
  if (!_graphManager) return false;
  _graphManager->stop();
  _graphManager->removeAllFilters();
  _graphManager->addFilter(_videoReceiver);
  return _graphManager->start();
}

void vzMediaReceiver::detach() {
  vzAutoLock locked(_lock);
  _detached = true;
  hideVideoWindow();
}

bool vzMediaReceiver::shutdown() {
  {
    vzAutoLock locked(_lock);
    _detached = true;
    if (_graphManager) {
      _graphManager->stop();
      hideVideoWindow();
      _graphManager->removeAllFilters();
    }
    releaseFilters();
  }
  // The event thread may be waiting for _lock to rebuild: it finds the
  // receiver detached and ends, so the join below holds no lock.
  endGraphManager();
  return true;
}

void vzMediaReceiver::hideVideoWindow() {
  if (!_graphManager) return;
  _graphManager->setVideoWindowVisible(false);
  _graphManager->setVideoWindowOwner(0);
}

void vzMediaReceiver::endGraphManager() {
  koObjectPtr<vzGraphManager> manager;
  {
    vzAutoLock locked(_lock);
    manager = _graphManager;
    _graphManager = nullptr;
  }
  if (manager) manager->shutdown();
}

void vzMediaReceiver::graphEventProc(int kind, void* param1, void* param2, void* user) {
  static_cast<vzMediaReceiver*>(user)->onGraphEvent(kind, param1, param2);
}

void vzMediaReceiver::filtersAddedProc(const koObjectPtr<vzFilter>* filters, unsigned count, void* user) {
  static_cast<vzMediaReceiver*>(user)->onFiltersAdded(filters, count);
}

void vzMediaReceiver::onGraphEvent(int kind, void*, void*) {
  if (kind != GraphReconnectRequest) return;
  {
    vzAutoLock locked(_lock);
    if (_detached || !_graphManager) return;
    _graphManager->stop();
    hideVideoWindow();
    _graphManager->removeAllFilters();
    if (buildGraph()) _graphManager->start();
  }
  if (_ownerProc) _ownerProc(this, _ownerUser);
}

bool vzMediaReceiver::buildGraph() {
  _valid = true;
  _graphManager->addFilter(_videoReceiver);
  _graphManager->addFilter(_videoRender);
  if (!_graphManager->connectFilterIndirect(_videoReceiver, 0, _videoRender, 0)) {
    _errorMessage = kDecoderNotFound;
    _valid = false;
    return false;
  }
  _graphManager->setVideoWindowAutoShow(false);
  _graphManager->setVideoWindowOwner(_panel);
  _graphManager->setVideoWindowVisible(true);
  _graphManager->setVideoWindowStyle(kVideoWindowStyle);
  return true;
}

void vzMediaReceiver::onFiltersAdded(const koObjectPtr<vzFilter>* filters, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    IBaseFilter* filter = filters[i] ? filters[i]->getBaseFilter() : nullptr;
    IIPDVDec* dv = nullptr;
    if (!filter || FAILED(filter->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&dv))) || !dv) continue;
    dv->put_IPDisplay(kDvHalfResolution);
    dv->Release();
    return;
  }
}

bool vzMediaReceiver::createFilters() {
  _videoRender = new vzVideoRenderFilter("VideoRender");
  _videoReceiver = new vzInfluxFilter("VideoReceiver");
  koString missing;
  if (!_videoRender->isValid()) missing += "\xE3\x83\xBBVideo Renderer\n";
  if (!_videoReceiver->isValid()) missing += "\xE3\x83\xBBMulticast Receiver\n";
  if (missing.isEmpty()) return true;
  showMessage("The following DirectShow Filter was not found.\n\n%s", missing.c_str());
  return false;
}

void vzMediaReceiver::configureFilters() {
  _videoReceiver->setAddress(kDefaultAddress);
  _videoReceiver->setPort(kPort);
  _videoReceiver->setTimeToLive(1);
  _videoReceiver->setEnableConnectReceiveMediaType(true);
}

void vzMediaReceiver::releaseFilters() {
  _videoRender = nullptr;
  _videoReceiver = nullptr;
}

koString vzMediaReceiver::getErrorMessage() const {
  vzAutoLock locked(_lock);
  return _errorMessage;
}

bool vzMediaReceiver::isStreaming() const { return _videoReceiver && _videoReceiver->isStreaming(); }
bool vzMediaReceiver::isSocketOpen() const { return _videoReceiver && _videoReceiver->isSocketOpen(); }

void vzMediaReceiver::setAddress(const koString& address) {
  _address = address;
  if (_videoReceiver) _videoReceiver->setAddress(address);
}

unsigned vzMediaReceiver::getReceiveRate() const { return _videoReceiver ? _videoReceiver->getReceiveRate() : 0; }
unsigned vzMediaReceiver::getFrameRate() const { return _videoReceiver ? _videoReceiver->getFrameRate() : 0; }
unsigned vzMediaReceiver::getNumDropPackets() const {
  return _videoReceiver ? _videoReceiver->getNumDropPackets() : 0;
}
unsigned vzMediaReceiver::getNumDropFrames() const { return _videoReceiver ? _videoReceiver->getNumDropFrames() : 0; }
unsigned vzMediaReceiver::getPacketSize() const { return _videoReceiver ? _videoReceiver->getPacketSize() : 0; }

koString vzMediaReceiver::getMediaTypeString() const {
  return _videoReceiver ? _videoReceiver->getMediaTypeString() : koString();
}

koString vzMediaReceiver::getCaption() const {
  if (!_videoReceiver) return koString();
  unsigned char data[vzInfluxFilter::kMaxUserData] = {};
  unsigned length = 0;
  _videoReceiver->getUserData(data, length);
  if (length > sizeof data) length = sizeof data;
  const void* end = std::memchr(data, 0, length);
  const unsigned n = end ? static_cast<unsigned>(static_cast<const unsigned char*>(end) - data) : length;
  char text[sizeof data + 1];
  std::memcpy(text, data, n);
  text[n] = '\0';
  return koString(text);
}

void vzMediaReceiver::setVideoPosition(int left, int top) {
  vzAutoLock locked(_lock);
  if (_graphManager) _graphManager->setVideoWindowPosition(left, top);
}

void vzMediaReceiver::getVideoPosition(int& left, int& top) const {
  vzAutoLock locked(_lock);
  left = top = 0;
  if (_graphManager) _graphManager->getVideoWindowPosition(left, top);
}

void vzMediaReceiver::setVideoSize(unsigned width, unsigned height) {
  vzAutoLock locked(_lock);
  if (_graphManager) _graphManager->setVideoWindowSize(width, height);
}

void vzMediaReceiver::getVideoSize(unsigned& width, unsigned& height) const {
  vzAutoLock locked(_lock);
  width = height = 1;
  if (_graphManager) _graphManager->getVideoWindowSize(width, height);
}

void vzMediaReceiver::getVideoResolution(unsigned& width, unsigned& height) const {
  vzAutoLock locked(_lock);
  width = height = 0;
  if (_graphManager) _graphManager->getVideoWindowResolution(width, height);
}

void vzMediaReceiver::showMessage(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  platform::messageBox(text, "Error", platform::MessageBoxButtons::Ok);
}
