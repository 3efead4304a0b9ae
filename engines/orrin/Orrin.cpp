// The engine object's lifecycle: start, stop, the status defaults and the
// UI callback store.
#include "Orrin.h"

#include "orrin_filters.h"
#include "koRegistry.h"
#include "message_box.h"
#include "registry_names.h"
#include "runtime.h"

namespace {

constexpr const char* kVideoPriorityFile = "videoEncoderPriorities.txt";
constexpr const char* kAudioPriorityFile = "audioEncoderPriorities.txt";
constexpr const char* kGroup = "234.5.6.7";
constexpr unsigned short kStatusPort = 8000;
constexpr unsigned kDefaultRate = 1048576;
constexpr unsigned kDefaultPacketSize = 1024;

}  // namespace

const koString Orrin::kIndexOutOfBounds("#Index out-of-bounds#");
const koString Orrin::kNotUse("<Not Use>");

Orrin::Orrin() {
  engines::setRegistryNames();
}

// Members go in the reverse order of their declaration; no shutdown step.
Orrin::~Orrin() = default;

bool Orrin::initialize(HWND owner) {
  auto guard = lock();
  _guiThread = std::this_thread::get_id();
  _ownerWindow = owner;
  _valid = false;
  _start = true;
  _frozen = false;
  _quit = false;
  _uiCallback = nullptr;
  _uiCallbackUserData = nullptr;
  _videoSource = _audioSource = 0;
  _playVideoClip = _playSoundFile = false;
  _videoEncoder = _audioEncoder = 0;
  _focusDisplay = orrin::FocusNone;
  _focusFrameVisible = true;
  _focusCoordinate = orrin::VideoWindow;
  _directVideoModeOn = _dvInterleavedModeOn = false;
  _captionOn = true;
  _caption = "";
  _videoWindowPolicy = orrin::OriginalSize;
  _keepVideoAspect = true;
  _fitWindowToVideo = false;

  if (FAILED(CoInitialize(nullptr))) return false;

  _graphManager = new vzGraphManager(&Orrin::graphEventProc, this, &Orrin::filtersAddedProc, this);
  if (!_graphManager->initialize(true)) {
    koObjectPtr<vzGraphManager> graph = std::move(_graphManager);
    _stopping = true;
    guard.unlock();
    graph->shutdown();
    return false;
  }

  _statusSender = new HeraldaSender;
  _statusSender->setAddress(kGroup);
  _statusSender->setTimeToLive(1);
  _statusSender->setPort(kStatusPort);
  _statusSender->setMaxTransmissionRate(kDefaultRate);
  _statusSender->setTransmissionCount(1);
  _statusSender->setPacketSize(kDefaultPacketSize);
  _statusSender->open();

  _detectors = new vzMulticastDetectors;

  // Beside the program, or in the configuration folder where it cannot be
  // written; a missing file leaves the list empty.
  _videoEncoderPriorities = new vzNamePriorityList;
  _audioEncoderPriorities = new vzNamePriorityList;
  _videoEncoderPriorities->loadFromProgramDirectory(kVideoPriorityFile);
  _audioEncoderPriorities->loadFromProgramDirectory(kAudioPriorityFile);

  if (!createFilters()) {
    releaseFilters();
    _statusSender->close();
    _statusSender = nullptr;
    koObjectPtr<vzGraphManager> graph = std::move(_graphManager);
    _stopping = true;
    guard.unlock();
    graph->shutdown();
    return false;
  }

  configureFilters();
  resetStatus();
  loadRegistry();
  announce();

  if (!_frozen) {
    if (buildGraph() && _start)
      _graphManager->start();
    else
      _graphManager->stop();
  }
  return true;
}

bool Orrin::shutdown() {
  koObjectPtr<vzGraphManager> graph;
  {
    auto guard = lock();
    if (!_graphManager) return true;
    _stopping = true;
    _graphManager->stop();
    tearDownGraph();
    saveRegistry();
    releaseFilters();
    _videoEncoderPriorities->saveToProgramDirectory(kVideoPriorityFile);
    _audioEncoderPriorities->saveToProgramDirectory(kAudioPriorityFile);
    _videoEncoderPriorities = nullptr;
    _audioEncoderPriorities = nullptr;
    _detectors = nullptr;
    _statusSender->close();
    _statusSender = nullptr;
    graph = std::move(_graphManager);
  }
  // Joins the event thread: without the lock, which a late event may wait for.
  graph->shutdown();
  graph = nullptr;
  CoUninitialize();
  return true;
}

void Orrin::resetStatus() {
  _focusDisplay = orrin::FocusNone;
  _focusFrameVisible = true;
  _directVideoModeOn = false;
  _dvInterleavedModeOn = false;
  _status.directVideoModeOn = 0;
  _status.dvInterleavedModeOn = 0;
  _status.focusDisplay = orrin::FocusNone;
  _status.partialZoomOutputVideoResolution = 4;
  _status.bulgelensOutputVideoResolution = 4;
  _status.bulgelensMaskType = orrin::MaskRectangle;
  _status.bulgelensMaskWidth = 160;
  _status.bulgelensMaskHeight = 120;
  _status.imageCompoundMainVideoResolution = 0;
  _status.imageCompoundMaskType = orrin::MaskRectangle;
  _status.imageCompoundBlendingType = orrin::BlendingSimple;
  _status.multicastAddress = kGroup;
}

bool Orrin::setUICallbackFunction(UICallbackFunction function, void* user) {
  auto guard = lock();
  _uiCallback = function;
  _uiCallbackUserData = user;
  return true;
}

void Orrin::sendStatus() {
  auto guard = lock();
  announce();
}

void Orrin::announce() {
  if (_statusSender) _statusSender->send(_status);
}

bool Orrin::checkQuit() const { return _quit; }

bool Orrin::isGraphRunning() const {
  auto guard = lock();
  return _graphManager && _graphManager->getStatus() == vzGraphManager::StatusRunning;
}

// Modal: returns when the user closes the box (at once without a GUI).
void Orrin::showMessage(const char* text) const {
  platform::messageBox(text, "Error", platform::MessageBoxButtons::Ok);
}
