// The engine object's start and stop.
#include "Pellam.h"

#include <chrono>
#include <future>
#include <memory>

#include "HeraldaReceiver.h"
#include "koNotify.h"
#include "registry_names.h"
#include "message_box.h"
#include "pellam_filters.h"
#include "runtime.h"
#include "vzGraphManager.h"
#include "vzMulticastDetectors.h"
#include "vzValueMediator.h"
#include "work_queue.h"

using namespace pellam;

Pellam::Pellam(const PellamOptions& options)
    : _options(options), _remoteFreeze(options.remoteFreezeLimit, [this] { endRemoteFreeze(); }) {
  engines::setRegistryNames();
  _pointerReceivers.setGrowBy(16);
}

// An engine released without shutdown (a failed start) still lets its
// threads go before its members do.
Pellam::~Pellam() {
  stopThreads();
  _detectors = nullptr;
  releaseFilters();
  if (_graphManager) _graphManager->shutdown();
  _graphManager = nullptr;
}

std::int64_t Pellam::now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Pellam::resetSettings() {
  _valid = true;
  _playable = true;
  _senderAudioOn = true;
  _start = true;
  _lastStatusTime = kNever;
  _frozen = false;
  _quit = false;
  _callback.set(nullptr, nullptr);
  _synchronizeSenderAddressOn = false;
  _focusDisplay = flat::FocusDisplayNone;
  _directVideoModeOn = false;
  _dvInterleavedModeOn = false;
  _inPlace = {};
  _pointerCoordinate = 1;
  resetPointerSettings();
  _videoWindowPolicy = 1;
  _keepVideoAspect = true;
  _fitWindowToVideo = false;
}

bool Pellam::initialize(HWND owner) {
  _owner = owner;
  resetSettings();
  if (FAILED(CoInitialize(nullptr))) return false;
  _graphManager = new vzGraphManager(&Pellam::graphEventProc, this, &Pellam::filtersAddedProc, this);
  if (!_graphManager->initialize(true)) {
    _graphManager->shutdown();
    _graphManager = nullptr;
    return false;
  }
  _detectors = new vzMulticastDetectors;
  if (!createFilters()) {
    releaseFilters();
    _graphManager->shutdown();
    _graphManager = nullptr;
    return false;
  }
  configureFilters();
  loadRegistry();

  _work = std::make_unique<engines::WorkQueue>([](int, std::size_t waiting) {
    koNotify::post(koNotify::Warn, "Pellam: work dropped: %zu tasks wait already", waiting);
  });
  _valueMediator = new vzValueMediator(&Pellam::valueMediatorProc, this);
  _valueMediator->setAddress(_options.group);
  _valueMediator->setTimeToLive(1);
  _valueMediator->setPort(MediatorPort);
  _valueMediator->setNotifyInterval(_options.mediatorNotifyMs);
  _valueMediator->setReceiveLostInterval(_options.mediatorLostMs);
  _valueMediator->setEventBlankTimeInValueDetected(_options.mediatorDetectedBlankMs);
  _valueMediator->setEventBlankTimeInValueLost(_options.mediatorLostBlankMs);
  _valueMediator->setValue(vzValueMediator::getFreeValue(kFirstPointerPort, kPointerPortLimit));
  _valueMediator->open();

  _statusReceiver = new HeraldaReceiver(&Pellam::statusProc, this);
  _statusReceiver->setAddress(_options.group);
  _statusReceiver->setTimeToLive(1);
  _statusReceiver->setPort(engines::StatusPort);
  _statusReceiver->open();

  auto guard = _lock.hold();
  _ownPort = _valueMediator->getValue();
  resizePointerReceivers(1);
  assignPointerPorts({});
  _pointerSender->setPort(static_cast<unsigned short>(_ownPort));
  setupPointerAutomatically(_ownPort);
  setupPointerCapture();
  return true;
}

// The threads that call the engine back go first: the status receiver's,
// the work thread, then the mediator's. None is waited for with the lock
// held; each handler that gets the lock after `_stopping` does nothing. The
// graph stops before: that cuts a pointer message being paced out short, so
// a pointer sender change waiting for it on the work thread returns.
void Pellam::stopThreads() {
  {
    auto guard = _lock.hold();
    _stopping = true;
    // Another thread's graph start or stop ends first, however long a busy
    // machine takes: that thread comes back to its graph and builds nothing
    // more (buildAndRun).
    _lock.awaitIdle();
    if (_graphManager) stopGraph();
  }
  if (_statusReceiver) _statusReceiver->close();
  _statusReceiver = nullptr;
  if (_work) _work->stop();
  _remoteFreeze.stop();
  if (_valueMediator) _valueMediator->close();
  _valueMediator = nullptr;
}

bool Pellam::shutdown() {
  if (!_graphManager) return true;
  stopThreads();
  _detectors = nullptr;
  {
    auto guard = _lock.hold();
    saveRegistry();
  }
  releaseFilters();
  _graphManager->shutdown();
  _graphManager = nullptr;
  CoUninitialize();
  return true;
}

bool Pellam::setCallbackFunction(UICallbackFunction function, void* user) {
  auto guard = _lock.hold();
  _callback.set(function, user);
  return true;
}

bool Pellam::checkQuit() const { return _quit; }

void Pellam::quit() { _quit = true; }

void Pellam::showMessage(const koString& text) const {
  platform::messageBox(text.isEmpty() ? "" : text.c_str(), "Error", platform::MessageBoxButtons::Ok);
}

int Pellam::pointerPort() const {
  auto guard = _lock.hold();
  return _ownPort;
}

unsigned Pellam::getNumBuilds() const {
  auto guard = _lock.hold();
  return _builds;
}

void Pellam::drainWork() {
  if (_work) _work->drain();
}

// Once the engine stops, what still waits is dropped unrun.
bool Pellam::handRemote(int key, std::function<void()> call) {
  return _work && _work->post(key, [this, call = std::move(call)] {
    if (!_stopping) call();
  });
}

bool Pellam::settleWork(std::chrono::milliseconds limit) { return !_work || _work->settle(limit); }

koString Pellam::mediatorAddress() {
  auto address = std::make_shared<std::promise<koString>>();
  std::future<koString> read = address->get_future();
  if (!_work || !_work->post(0, [this, address] {
        address->set_value(_valueMediator ? _valueMediator->getAddress() : koString());
      }))
    return koString();
  try {
    return read.get();
  } catch (const std::future_error&) {
    return koString();  // the work thread stopped first
  }
}
