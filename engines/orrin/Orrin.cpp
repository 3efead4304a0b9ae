// The engine object's lifecycle: start, stop, the status defaults and the
// UI callback store.
#include "Orrin.h"

#include "orrin_filters.h"
#include "koRegistry.h"
#include "message_box.h"
#include "registry_names.h"
#include "runtime.h"
#include "wire_protocol.h"

namespace {

constexpr const char* kVideoPriorityFile = "videoEncoderPriorities.txt";
constexpr const char* kAudioPriorityFile = "audioEncoderPriorities.txt";
constexpr const char* kGroup = "234.5.6.7";
constexpr unsigned kDefaultRate = 1048576;
constexpr unsigned kDefaultPacketSize = 1024;

// An open status sender on the default group and the engine's channel
// defaults.
koObjectPtr<HeraldaSender> newStatusSender() {
  koObjectPtr<HeraldaSender> sender(new HeraldaSender);
  sender->setAddress(kGroup);
  sender->setTimeToLive(1);
  sender->setPort(engines::StatusPort);
  sender->setMaxTransmissionRate(kDefaultRate);
  sender->setTransmissionCount(1);
  sender->setPacketSize(kDefaultPacketSize);
  sender->open();
  return sender;
}

}  // namespace

const koString Orrin::kIndexOutOfBounds("#Index out-of-bounds#");
const koString Orrin::kNotUse("<Not Use>");

Orrin::Orrin(std::chrono::milliseconds remoteFreezeLimit)
    : _remoteFreeze(remoteFreezeLimit, [this] { endRemoteFreeze(); }) {
  engines::setRegistryNames();
}

// Members go in the reverse order of their declaration, once the remote
// freeze watch, which may thaw the engine, has ended. An engine its host
// never shut down (the library unloaded at the process's end) stops its
// graph and its threads first, saving nothing.
Orrin::~Orrin() {
  _remoteFreeze.stop();
  stop(false);
}

bool Orrin::initialize(HWND owner, const koString& settingsFile, bool* settingsRead) {
  auto guard = lock();
  _guiThread = std::this_thread::get_id();
  _ownerWindow = owner;
  _valid = false;
  _start = true;
  _frozen = false;
  _onAir = false;
  _quit = false;
  _videoSource = _audioSource = 0;
  _playVideoClip = _playSoundFile = false;
  _videoEncoder = _audioEncoder = 0;
  _focusDisplay = flat::FocusDisplayNone;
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

  _statusSender = newStatusSender();
  _farewellSender = newStatusSender();
  _announcerStop = false;
  _leftGroups.clear();
  _announcer = std::thread([this] { announcerLoop(); });
  _farewells = std::thread([this] { farewellLoop(); });

  _detectors = new vzMulticastDetectors;

  // Beside the program, or in the configuration folder where it cannot be
  // written; a missing file leaves the list empty.
  _videoEncoderPriorities = new vzNamePriorityList;
  _audioEncoderPriorities = new vzNamePriorityList;
  _videoEncoderPriorities->loadFromProgramDirectory(kVideoPriorityFile);
  _audioEncoderPriorities->loadFromProgramDirectory(kAudioPriorityFile);

  if (!createFilters()) {
    releaseFilters();
    stopAnnouncer();
    koObjectPtr<vzGraphManager> graph = std::move(_graphManager);
    _stopping = true;
    guard.unlock();
    joinAnnouncer();
    graph->shutdown();
    return false;
  }

  configureFilters();
  resetStatus();
  loadRegistry();
  if (!settingsFile.isEmpty()) {
    const bool read = readStartSettings(settingsFile);
    if (settingsRead) *settingsRead = read;
  }
  // The first record carries what the first graph makes.
  if (!_frozen) buildAndRun();
  _onAir = true;
  announce();
  return true;
}

bool Orrin::shutdown() {
  if (stop(true)) CoUninitialize();
  return true;
}

bool Orrin::stop(bool save) {
  koObjectPtr<vzGraphManager> graph;
  {
    auto guard = lock();
    if (!_graphManager || _stopping) return false;
    _stopping = true;
    // Another thread's graph start or stop (a setter, a remote call, a late
    // graph event's rebuild) ends first, however long a busy machine takes:
    // that thread then finds the graph still there and `_stopping` set.
    _lock.awaitIdle();
    changeGraphState(false);
    tearDownGraph();
    if (save) saveRegistry();
    releaseFilters();
    if (save) {
      _videoEncoderPriorities->saveToProgramDirectory(kVideoPriorityFile);
      _audioEncoderPriorities->saveToProgramDirectory(kAudioPriorityFile);
    }
    _videoEncoderPriorities = nullptr;
    _audioEncoderPriorities = nullptr;
    _detectors = nullptr;
    stopAnnouncer();
    graph = std::move(_graphManager);
  }
  // Joins the announcer, the remote freeze watch and the event thread:
  // without the lock, which a late event may wait for.
  joinAnnouncer();
  _remoteFreeze.stop();
  graph->shutdown();
  return true;
}

void Orrin::resetStatus() {
  _focusDisplay = flat::FocusDisplayNone;
  _focusFrameVisible = true;
  _directVideoModeOn = false;
  _dvInterleavedModeOn = false;
  _status.directVideoModeOn = 0;
  _status.dvInterleavedModeOn = 0;
  _status.focusDisplay = flat::FocusDisplayNone;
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
  {
    std::lock_guard<std::mutex> next(_announceMutex);
    _announceNext = _status;
    _farewell = _status;
  }
  _announceWake.notify_one();
}

void Orrin::announcerLoop() {
  for (;;) {
    Heralda record;
    {
      std::unique_lock<std::mutex> next(_announceMutex);
      _announceWake.wait(next, [this] { return _announcerStop || _announceNext; });
      if (_announcerStop) return;
      record = *_announceNext;
      _announceNext.reset();
    }
    std::lock_guard<std::mutex> sending(_statusSending);
    if (_statusSender) _statusSender->send(record);
  }
}

// A thread of its own: at a low status rate a round takes seconds, which
// neither the record announced nor a move waits for.
void Orrin::farewellLoop() {
  const auto due = [this] {
    return _announcerStop || (!_leftGroups.empty() && orrin::LeftGroups::Clock::now() >= _leftGroups.nextRound());
  };
  for (;;) {
    std::vector<koString> left;
    Heralda farewell;
    {
      std::unique_lock<std::mutex> next(_announceMutex);
      while (!due()) {
        if (_leftGroups.empty())
          _farewellWake.wait(next);
        else
          _farewellWake.wait_until(next, _leftGroups.nextRound());
      }
      if (_announcerStop) return;
      left = _leftGroups.round(orrin::LeftGroups::Clock::now());
      farewell = _farewell;
    }
    std::lock_guard<std::mutex> sending(_farewellSending);
    for (const koString& group : left) {
      if (!_farewellSender) break;
      _farewellSender->setAddress(group);
      _farewellSender->send(farewell);
    }
  }
}

// Under the lock; the caller joins the threads once it left the lock.
void Orrin::stopAnnouncer() {
  {
    std::lock_guard<std::mutex> next(_announceMutex);
    _announcerStop = true;
    _leftGroups.clear();
  }
  _announceWake.notify_one();
  _farewellWake.notify_one();
  _statusSender->close();  // cuts a record being paced out short
  _farewellSender->interrupt();
  std::scoped_lock sending(_statusSending, _farewellSending);
  _statusSender = nullptr;
  _farewellSender = nullptr;
}

void Orrin::joinAnnouncer() {
  _announcer.join();
  _farewells.join();
}

void Orrin::changeStatusSender(const std::function<void(HeraldaSender&)>& change) {
  if (!_statusSender) return;
  HeraldaSender* sender = _statusSender.get();
  withoutLock([&] {
    sender->close();  // a record being paced out ends now
    std::lock_guard<std::mutex> sending(_statusSending);
    change(*sender);
    sender->open();
  });
}

// The farewells' sender is interrupted rather than closed: its thread sets
// the group it tells, which a close from here would race with.
void Orrin::changeStatusChannel(const std::function<void(HeraldaSender&)>& change) {
  if (!_statusSender || !_farewellSender) return;
  HeraldaSender* status = _statusSender.get();
  HeraldaSender* farewells = _farewellSender.get();
  withoutLock([&] {
    status->close();
    farewells->interrupt();
    std::scoped_lock sending(_statusSending, _farewellSending);
    change(*status);
    status->open();
    change(*farewells);
    farewells->resume();
  });
}

void Orrin::changeSenders(std::initializer_list<vzOutfluxFilter*> senders,
                          const std::function<void(vzOutfluxFilter&)>& change) {
  withoutLock([&] {
    std::lock_guard<std::mutex> settings(_senderSettings);
    for (vzOutfluxFilter* sender : senders)
      if (sender) change(*sender);
  });
}

void Orrin::changeMediaSenders(const std::function<void(vzOutfluxFilter&)>& change) {
  changeSenders({_videoSenderMain.get(), _videoSenderSub.get(), _audioSender.get(), _pointerSender.get()}, change);
}

bool Orrin::checkQuit() const { return _quit; }

bool Orrin::isGraphRunning() const {
  auto guard = lock();
  return _graphManager && !_lock.busy() && _graphManager->getStatus() == vzGraphManager::StatusRunning;
}

// Modal: returns when the user closes the box (at once without a GUI).
void Orrin::showMessage(const char* text) const {
  platform::messageBox(text, "Error", platform::MessageBoxButtons::Ok);
}
