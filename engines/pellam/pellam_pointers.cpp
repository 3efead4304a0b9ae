// Pointer sharing: the value mediator settles one pointer port per
// participant; the engine sends its own pointer to its port and receives
// every participant's port with one pointer receiver each.
//
// The mediator's threads never wait for the engine lock: each event is
// handed to the work thread (the latest of a kind replacing one not yet
// handled), which takes the lock for the filters. Every call that closes,
// moves or reopens the mediator runs on the work thread without the lock.
#include <vector>

#include "HeraldaReceiver.h"
#include "Pellam.h"
#include "pellam_filters.h"
#include "vzGraphManager.h"
#include "vzValueMediator.h"
#include "work_queue.h"

using namespace pellam;

namespace {

constexpr int kPointerMediaType = 2;  // MediaTypePreset: the pointer stream

}  // namespace

void Pellam::valueMediatorProc(vzValueMediator::EventTypeEnum event, void* data, void* user) {
  auto* self = static_cast<Pellam*>(user);
  switch (event) {
    case vzValueMediator::ValueListEvent: {
      const auto* list = static_cast<const ValueListData*>(data);
      std::vector<int> values;
      if (list && list->values) values.assign(list->values, list->values + std::min(list->count, vzValueMediator::MaxValues));
      self->_work->post(ValueListWork, [self, values = std::move(values)] { self->onValueList(values); });
      break;
    }
    case vzValueMediator::SameValueEvent:
      self->_work->post(SameValueWork, [self] { self->onSameValue(); });
      break;
    default:
      self->_work->post(OtherEventWork, [self] { self->onOtherMediatorEvent(); });
      break;
  }
}

// The other participants' ports: the same count only moves the receivers to
// their ports; another count makes the receivers anew and rebuilds.
void Pellam::onValueList(const std::vector<int>& values) {
  auto guard = _lock.hold();
  if (_stopping) return;
  engines::TimerPause pause(_callback);
  const std::vector<int> others = otherPointerPorts(values.data(), static_cast<unsigned>(values.size()), _ownPort);
  if (others.size() + 1 != _pointerReceivers.getSize()) {
    // The receivers are made anew only out of the graph.
    if (!_frozen && !stopGraph()) return;
    resizePointerReceivers(static_cast<unsigned>(others.size()) + 1);
    assignPointerPorts(others);
    if (!_frozen) buildAndRun();
  } else {
    assignPointerPorts(others);
  }
  computeVideoWindow();
}

// Another participant announces the own port: draw a new one.
void Pellam::onSameValue() {
  auto guard = _lock.hold();
  if (_stopping || !_valueMediator) return;
  engines::TimerPause pause(_callback);
  _ownPort = vzValueMediator::getFreeValue(kFirstPointerPort, kPointerPortLimit);
  _valueMediator->setValue(_ownPort);
  changePointerSender([port = static_cast<unsigned short>(_ownPort)](vzOutfluxFilter& s) { s.setPort(port); });
  if (_pointerReceivers.getSize() > 0) _pointerReceivers[0]->setPort(static_cast<unsigned short>(_ownPort));
  setupPointerAutomatically(_ownPort);
  setupPointerCapture();
  computeVideoWindow();
}

void Pellam::onOtherMediatorEvent() {
  auto guard = _lock.hold();
  if (_stopping) return;
  engines::TimerPause pause(_callback);
  computeVideoWindow();
}

void Pellam::resizePointerReceivers(unsigned n) {
  const koString address = _videoReceiverMain->getAddress();
  const unsigned long timeToLive = _videoReceiverMain->getTimeToLive();
  _pointerReceivers.removeAll();
  _pointerReceivers.setCapacity((n / 16 + 1) * 16);
  for (unsigned i = 0; i < n; ++i) {
    koObjectPtr<vzInfluxFilter> receiver(new vzInfluxFilter(koString("PointerReceiver") + koString(static_cast<int>(i))));
    receiver->setAddress(address);
    receiver->setTimeToLive(timeToLive);
    receiver->setPort(UnmediatedPointerPort);
    receiver->setEnableConnectReceiveMediaType(false);
    receiver->setMediaType(kPointerMediaType);
    for (unsigned r = 0; r < _rejections.getSize(); ++r) receiver->addRejectionAddress(_rejections[r]);
    _pointerReceivers.append(receiver);
  }
}

void Pellam::assignPointerPorts(const std::vector<int>& others) {
  if (_pointerReceivers.getSize() == 0) return;
  _pointerReceivers[0]->setPort(static_cast<unsigned short>(_ownPort));
  for (unsigned i = 0; i < others.size() && i + 1 < _pointerReceivers.getSize(); ++i)
    _pointerReceivers[i + 1]->setPort(static_cast<unsigned short>(others[i]));
}

void Pellam::resetPointerSettings() { _pointers = PointerSettings::defaults(); }

void Pellam::setupPointerAutomatically(int port) {
  if (_pointers.automaticSetupOn) setupAutomatically(_pointers, port);
}

void Pellam::setupPointerCapture() {
  const CapturePlan plan = capturePlan(_pointers);
  for (unsigned i = 0; i < plan.items.size(); ++i) {
    const CaptureItem& item = plan.items[i];
    _cursorpin->setPhraseShowButton(i, item.showButton);
    if (!item.styled) continue;
    _cursorpin->setPhrase(i, item.phrase);
    _cursorpin->setPhraseShowPointerShape(i, item.shape);
    _cursorpin->setPhraseShowPointerColor(i, item.colour.data());
  }
  _cursorpin->setDrawLocusOn(plan.locusOn);
  if (plan.locusStyled) {
    _cursorpin->setPhrase(1, plan.items[1].phrase);
    _cursorpin->setLocusDrawPointerShape(plan.locusShape);
    _cursorpin->setLocusDrawPointerColor(plan.locusColour.data());
  }
}

// The mediator's moves, on the work thread without the engine lock.
void Pellam::moveMediator(const koString& address) {
  if (_work) _work->post(MediatorAddressWork, [this, address] {
    if (_valueMediator) _valueMediator->setAddress(address);
  });
}

void Pellam::setMediatorTimeToLive(unsigned long timeToLive) {
  if (_work) _work->post(MediatorTimeToLiveWork, [this, timeToLive] {
    if (_valueMediator) _valueMediator->setTimeToLive(timeToLive);
  });
}

void Pellam::setChannelFollower(ChannelFollower follower) {
  auto guard = _lock.hold();
  _channelFollower = std::move(follower);
}

// The follower moves a channel whose thread may wait for the engine lock:
// it is called without it, after the mediator's moves handed over before.
void Pellam::channelsMoved() {
  if (_work) _work->post(ChannelFollowWork, [this] {
    ChannelFollower follower;
    koString address;
    unsigned long timeToLive = 0;
    {
      auto guard = _lock.hold();
      if (_stopping || !_channelFollower) return;
      follower = _channelFollower;
      address = _videoReceiverMain->getAddress();
      timeToLive = _videoReceiverMain->getTimeToLive();
    }
    follower(address, timeToLive);
  });
}

// A pointer message lost costs nothing: the pointer is sent again at least
// every two seconds.
void Pellam::changePointerSender(const std::function<void(vzOutfluxFilter&)>& change) {
  const bool on = _pointerSender->getEnableTransmission();
  _pointerSender->setEnableTransmission(false);
  _pointerSender->cancelSending();
  change(*_pointerSender);
  _pointerSender->setEnableTransmission(on);
}

void Pellam::setMediatorRejections() {
  if (_work) _work->post(MediatorRejectionWork, [this, list = _rejections] {
    if (!_valueMediator) return;
    _valueMediator->removeAllRejectionAddress();
    for (unsigned i = 0; i < list.getSize(); ++i) _valueMediator->addRejectionAddress(list[i]);
  });
}

unsigned Pellam::getNumPointerReceivers() const {
  auto guard = _lock.hold();
  return _pointerReceivers.getSize();
}

std::vector<unsigned short> Pellam::pointerReceiverPorts() const {
  auto guard = _lock.hold();
  std::vector<unsigned short> ports;
  for (unsigned i = 0; i < _pointerReceivers.getSize(); ++i) ports.push_back(_pointerReceivers[i]->getPort());
  return ports;
}
