#include "Tessel.h"

#include <algorithm>
#include <utility>

#include "flat_figure.h"
#include "koRegistry.h"
#include "media_types.h"
#include "registry_names.h"
#include "rmilink/rmi_codec.h"
#include "runtime.h"

namespace {

// The text results of the queries live on in one string per thread, so that
// the host's and the skeleton's queries never share one.
const koString& resultText(koString text) {
  thread_local koString result;
  result = std::move(text);
  return result;
}

// Removes element i so that nothing of it stays behind: koArray keeps a
// removed last element in its storage.
template <typename T>
void dropAt(koArray<T>& array, unsigned i) {
  array[i] = T();
  array.removeAt(i);
}

// The engine and the remote control whose request this thread carries out
// (the skeleton's channel thread, between callerBegins and callerEnds), and
// whether that control's reading gave way to others' since its last call.
struct RemoteCall {
  const Tessel* engine = nullptr;
  uint32_t caller = 0;
  bool forgotten = false;
};
thread_local RemoteCall tRemoteCall;

}  // namespace

Tessel::Tessel(unsigned maxMediaReceivers) : _maxMediaReceivers(maxMediaReceivers) {
  engines::setRegistryNames();
}

Tessel::~Tessel() = default;

Tessel::Left Tessel::leaveWholly() const {
  Left left{_depth, _retired};
  _retired.removeAll();
  _depth = 0;
  for (int i = 0; i < left.depth; ++i) _lock.leave();
  return left;
}

void Tessel::enterAgain(const Left& left) const {
  for (int i = 0; i < left.depth; ++i) _lock.enter();
  _depth = left.depth;
  for (unsigned i = 0; i < left.retired.getSize(); ++i) _retired.append(left.retired[i]);
}

Tessel::Held::~Held() {
  koArray<koObjectPtr<vzMediaReceiver>> retired;
  if (--_engine._depth == 0 && _engine._retired.getSize() > 0) {
    retired = _engine._retired;
    _engine._retired.removeAll();
  }
  _engine._lock.leave();
  for (unsigned i = 0; i < retired.getSize(); ++i) retired[i]->shutdown();
}

bool Tessel::initialize() {
  if (FAILED(CoInitialize(nullptr))) return false;
  loadRegistry();
  _quitRequested = false;
  Held held(*this);
  _addRequests.removeAll();
  _removeRequests.removeAll();
  return true;
}

void Tessel::shutdown() {
  saveRegistry();
  {
    Held held(*this);
    for (unsigned i = 0; i < _mediaReceivers.getSize(); ++i) _retired.append(_mediaReceivers[i]);
    _mediaReceivers.removeAll();
    _addRequests.removeAll();
    _removeRequests.removeAll();
    _taken = nullptr;
    _callers.clear();
    _forgotten.clear();
  }
  CoUninitialize();
}

vzMediaReceiver* Tessel::newMediaReceiver(vzMediaReceiver::MediaReceiverProc proc, void* user) {
  return new vzMediaReceiver(proc, user);
}

koObjectPtr<vzMediaReceiver> Tessel::at(int index) const {
  if (index < 0 || static_cast<unsigned>(index) >= _mediaReceivers.getSize()) return nullptr;
  return _mediaReceivers[static_cast<unsigned>(index)];
}

int Tessel::indexOf(const vzMediaReceiver* receiver) const {
  for (unsigned i = 0; i < _mediaReceivers.getSize(); ++i)
    if (_mediaReceivers[i].get() == receiver) return static_cast<int>(i);
  return -1;
}

void Tessel::raise(const char* event, intptr_t datum) const {
  UICallbackFunction callback;
  void* user;
  {
    Held held(*this);
    callback = _callback;
    user = _callbackUser;
  }
  if (callback) callback(event, datum, user);
}

bool Tessel::setUICallbackFunction(UICallbackFunction callback, void* user) {
  Held held(*this);
  _callback = callback;
  _callbackUser = user;
  return true;
}

int Tessel::getNumMediaReceiver() const {
  Held held(*this);
  return static_cast<int>(_mediaReceivers.getSize());
}

// Only a numeric multicast group makes a stream, as only one makes the
// receiver's group. The new stream's graph and filters are made without the
// lock (nobody sees the stream yet; a missing filter shows a box); its start,
// with the receiver filter alone in the graph, and the append are one step
// under it, so its first rebuild finds it listed.
bool Tessel::addMediaReceiver(const koString& address) {
  if (!rmilink::isMulticastAddress(address)) return false;
  Held held(*this);
  if (_mediaReceivers.getSize() >= _maxMediaReceivers) return false;
  AddMediaReceiverInfo info{address.c_str(), 0};
  raise("AddMediaReceiver", reinterpret_cast<intptr_t>(&info));
  koObjectPtr<vzMediaReceiver> receiver = newMediaReceiver(&Tessel::mediaReceiverProc, this);
  bool made = false;
  withoutLock([&] {
    made = receiver->initialize(info.window);
    if (made) receiver->setAddress(address);
  });
  // A receiver that fails is shut down once the lock is free.
  if (made && _mediaReceivers.getSize() < _maxMediaReceivers && receiver->start()) {
    _mediaReceivers.append(receiver);
    changed(nullptr);
    return true;
  }
  _retired.append(receiver);
  return false;
}

bool Tessel::removeMediaReceiver(int index) {
  Held held(*this);
  const koObjectPtr<vzMediaReceiver> receiver = at(index);
  if (!receiver) return false;
  dropAt(_mediaReceivers, static_cast<unsigned>(index));
  for (unsigned i = _removeRequests.getSize(); i-- > 0;)
    if (_removeRequests[i] == receiver.get()) dropAt(_removeRequests, i);
  if (_taken == receiver.get()) _taken = nullptr;
  changed(receiver.get());
  // The panel may go as soon as the host hears of the removal.
  receiver->detach();
  _retired.append(receiver);
  raise("RemoveMediaReceiver", index);
  return true;
}

template <typename Result, typename Read>
Result Tessel::ask(int index, Result fallback, Read read) const {
  const koObjectPtr<vzMediaReceiver> receiver = find(index);
  return receiver ? static_cast<Result>(read(*receiver)) : fallback;
}

koObjectPtr<vzMediaReceiver> Tessel::find(int index) const {
  Held held(*this);
  return at(index);
}

bool Tessel::getMediaReceiverValid(int index) const {
  return ask(index, false, [](const vzMediaReceiver& r) { return r.getValid(); });
}

const koString& Tessel::getMediaReceiverErrorMessage(int index) const {
  return resultText(ask(index, koString(), [](const vzMediaReceiver& r) { return r.getErrorMessage(); }));
}

bool Tessel::getMediaReceiverStreaming(int index) const {
  return ask(index, false, [](const vzMediaReceiver& r) { return r.isStreaming(); });
}

bool Tessel::getMediaReceiverSocketOpen(int index) const {
  return ask(index, false, [](const vzMediaReceiver& r) { return r.isSocketOpen(); });
}

const koString& Tessel::getMediaReceiverCaption(int index) const {
  return resultText(ask(index, koString(), [](const vzMediaReceiver& r) { return r.getCaption(); }));
}

const koString& Tessel::getMediaReceiverMediaTypeString(int index) const {
  return resultText(ask(index, koString(), [](const vzMediaReceiver& r) { return r.getMediaTypeString(); }));
}

// What a control checks before it asks for a removal: a remote control's
// query keeps the stream found as seen by it at the index.
const koString& Tessel::getMediaReceiverAddress(int index) const {
  koObjectPtr<vzMediaReceiver> receiver;
  {
    Held held(*this);
    receiver = at(index);
    if (tRemoteCall.engine == this) {
      Caller& caller = readingCaller();
      caller.reading = true;
      caller.checked = -1;
      if (index >= 0 && static_cast<std::size_t>(index) < caller.seen.size()) {
        caller.seen[static_cast<std::size_t>(index)] = Seen{true, receiver, caller.changes};
        caller.checked = index;
      }
      caller.only = caller.only == -1 || caller.only == index ? index : -2;
    }
  }
  return resultText(receiver ? receiver->getAddress() : koString());
}

// A stream's figures, each an int's largest at most.
int Tessel::getMediaReceiverReceiveRate(int index) const {
  return ask(index, 0, [](const vzMediaReceiver& r) { return engines::flatFigure(r.getReceiveRate()); });
}

int Tessel::getMediaReceiverFrameRate(int index) const {
  return ask(index, 0, [](const vzMediaReceiver& r) { return engines::flatFigure(r.getFrameRate()); });
}

int Tessel::getMediaReceiverNumDropPackets(int index) const {
  return ask(index, 0, [](const vzMediaReceiver& r) { return engines::flatFigure(r.getNumDropPackets()); });
}

int Tessel::getMediaReceiverNumDropFrames(int index) const {
  return ask(index, 0, [](const vzMediaReceiver& r) { return engines::flatFigure(r.getNumDropFrames()); });
}

int Tessel::getMediaReceiverPacketSize(int index) const {
  return ask(index, 0, [](const vzMediaReceiver& r) { return engines::flatFigure(r.getPacketSize()); });
}

void Tessel::setMediaReceiverVideoPosition(int index, int x, int y) {
  if (const auto receiver = find(index)) receiver->setVideoPosition(x, y);
}

void Tessel::getMediaReceiverVideoPosition(int index, int& x, int& y) const {
  if (const auto receiver = find(index)) receiver->getVideoPosition(x, y);
}

// A remote call's size: a window beyond the picture limit would cost its
// width x height x 4 bytes, so such a size changes nothing.
void Tessel::setMediaReceiverVideoSize(int index, int width, int height) {
  using platform::media::kMaxPictureSide;
  if (width < 1 || width > kMaxPictureSide || height < 1 || height > kMaxPictureSide) return;
  if (const auto receiver = find(index))
    receiver->setVideoSize(static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void Tessel::getMediaReceiverVideoSize(int index, int& width, int& height) const {
  const auto receiver = find(index);
  if (!receiver) return;
  unsigned w = 0, h = 0;
  receiver->getVideoSize(w, h);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

// A window's resize waits for the frame its renderer is drawing: the windows
// are sized after leaving the lock.
void Tessel::setVideoWindowMinimize(bool value) {
  koArray<koObjectPtr<vzMediaReceiver>> receivers;
  {
    Held held(*this);
    _minimized = value;
    receivers = _mediaReceivers;
  }
  for (unsigned i = 0; i < receivers.getSize(); ++i) fitVideoWindow(*receivers[i]);
  raise("ResizePanelAll", 0);
}

// Each sizing follows the switch as it stands then, one at a time, so the
// last one leaves the window as the switch's last change wants it.
void Tessel::fitVideoWindow(vzMediaReceiver& receiver) const {
  std::lock_guard<std::mutex> sizing(_sizing);
  unsigned width = kMinimizedWidth, height = kMinimizedHeight;
  if (!_minimized) receiver.getVideoResolution(width, height);
  receiver.setVideoSize(width, height);
}

void Tessel::mediaReceiverProc(vzMediaReceiver* receiver, void* user) {
  static_cast<Tessel*>(user)->onMediaReceiverChanged(receiver);
}

// The stream is found by identity: a stream added twice under one address
// is still reported under its own index. The index may be stale by the time
// the host handles the event (a removal may follow at once); the host reads
// the panel's size again through it.
void Tessel::onMediaReceiverChanged(vzMediaReceiver* receiver) {
  int index;
  {
    Held held(*this);
    index = indexOf(receiver);
  }
  if (index < 0) return;
  fitVideoWindow(*receiver);
  raise("ResizePanel", index);
}

bool Tessel::_requestAddMediaReceiver(const koString& address) {
  if (address.length() > kMaxQueuedAddressLength) return false;
  Held held(*this);
  for (unsigned i = 0; i < _addRequests.getSize(); ++i)
    if (_addRequests[i] == address) return true;
  if (_addRequests.getSize() >= kMaxQueuedRequests) return false;
  _addRequests.append(address);
  return true;
}

void Tessel::callerBegins(uint32_t caller) {
  Held held(*this);
  ++_calls;
  const auto forgotten = std::find(_forgotten.begin(), _forgotten.end(), caller);
  tRemoteCall = RemoteCall{this, caller, forgotten != _forgotten.end()};
  if (tRemoteCall.forgotten) _forgotten.erase(forgotten);
  if (Caller* known = currentCaller()) {
    known->heard = _calls;
    known->reading = false;
  }
}

// A call that neither asks an address nor a removal ends the control's read.
void Tessel::callerEnds() {
  Held held(*this);
  if (Caller* caller = currentCaller(); caller != nullptr && !caller->reading)
    _callers.erase(_callers.begin() + (caller - _callers.data()));
  tRemoteCall = RemoteCall();
}

Tessel::Caller* Tessel::currentCaller() const {
  if (tRemoteCall.engine != this) return nullptr;
  for (Caller& caller : _callers)
    if (caller.id == tRemoteCall.caller) return &caller;
  return nullptr;
}

Tessel::Caller& Tessel::readingCaller() const {
  if (Caller* known = currentCaller()) return *known;
  if (_callers.size() >= kMaxCallers) {
    const auto oldest = std::min_element(_callers.begin(), _callers.end(),
                                         [](const Caller& a, const Caller& b) { return a.heard < b.heard; });
    if (_forgotten.size() >= kMaxForgotten) _forgotten.pop_front();
    _forgotten.push_back(oldest->id);
    _callers.erase(oldest);
  }
  Caller& caller = _callers.emplace_back();
  caller.id = tRemoteCall.caller;
  caller.heard = _calls;
  caller.seen.resize(_maxMediaReceivers);
  return caller;
}

void Tessel::changed(const vzMediaReceiver* removed) {
  for (Caller& caller : _callers) {
    const auto own = std::find(caller.accounted.begin(), caller.accounted.end(), removed);
    if (removed != nullptr && own != caller.accounted.end())
      caller.accounted.erase(own);
    else
      ++caller.changes;
    if (removed == nullptr) continue;
    for (Seen& seen : caller.seen)
      if (seen.receiver == removed) seen.receiver = nullptr;
  }
}

bool Tessel::removing(const vzMediaReceiver* receiver) const {
  if (_taken == receiver) return true;
  for (unsigned i = 0; i < _removeRequests.getSize(); ++i)
    if (_removeRequests[i] == receiver) return true;
  return false;
}

// The host carries the queued removals out in order, each at its index then.
koObjectPtr<vzMediaReceiver> Tessel::unqueued(int index) const {
  if (index < 0) return nullptr;
  int at = 0;
  for (unsigned i = 0; i < _mediaReceivers.getSize(); ++i) {
    if (removing(_mediaReceivers[i].get())) continue;
    if (at++ == index) return _mediaReceivers[i];
  }
  return nullptr;
}

// A control that checks the address just before its removal (tesselpanel)
// takes the stream its check found, though the list moved meanwhile
// (another control's removal queued or carried out, the host's user), or
// none once it is gone. One that read the list and then removes streams by
// their index takes what it saw while the list stands as it read it, but
// for its own removals. Otherwise the index counts as the list stands, as a
// script that removes index 0 four times wants, whatever it read before.
bool Tessel::_requestRemoveMediaReceiver(int index) {
  Held held(*this);
  if (tRemoteCall.engine == this && tRemoteCall.forgotten) return false;
  Caller* caller = currentCaller();
  const bool seeable = index >= 0 && caller != nullptr && static_cast<std::size_t>(index) < caller->seen.size();
  const Seen* seen = seeable ? &caller->seen[static_cast<std::size_t>(index)] : nullptr;
  const bool checked = seen != nullptr && caller->checked == index && caller->only == index;
  const bool standing = seen != nullptr && seen->asked && (checked || seen->changes == caller->changes);
  const koObjectPtr<vzMediaReceiver> target = standing ? seen->receiver : unqueued(index);
  if (caller != nullptr) {
    caller->reading = true;
    caller->checked = -1;
  }
  if (!target) return false;
  if (!removing(target.get())) {
    if (_removeRequests.getSize() >= kMaxQueuedRequests) return false;
    _removeRequests.append(target);
  }
  if (caller == nullptr) return true;
  if (std::find(caller->accounted.begin(), caller->accounted.end(), target.get()) == caller->accounted.end())
    caller->accounted.push_back(target);
  // The control's later indexes move down, as the list will.
  if (seeable) {
    std::vector<Seen>& list = caller->seen;
    std::move(list.begin() + index + 1, list.end(), list.begin() + index);
    list.back() = Seen();
  }
  return true;
}

bool Tessel::checkRequestAddMediaReceiver(koString& address) {
  Held held(*this);
  if (_addRequests.getSize() == 0) return false;
  address = _addRequests[0];
  dropAt(_addRequests, 0);
  return true;
}

bool Tessel::checkRequestRemoveMediaReceiver(int& index) {
  Held held(*this);
  while (_removeRequests.getSize() > 0) {
    const koObjectPtr<vzMediaReceiver> receiver = _removeRequests[0];
    dropAt(_removeRequests, 0);
    const int current = indexOf(receiver.get());
    if (current >= 0) {
      _taken = receiver;
      index = current;
      return true;
    }
  }
  return false;
}
