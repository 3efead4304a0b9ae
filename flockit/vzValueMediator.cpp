/*
 * Runs one value-sharing peer over a message sender and receiver. The mediator thread announces
 * _value every notify interval, drops values silent for the lost interval and raises
 * ValueListEvent through the two event gates. receive, on the receiver's thread, records other
 * peers' values with the tick they were last heard. Each message is _identity followed by the
 * value, so a peer skips its own. Setters that close a socket reopen it only while _openFlag is
 * set, then start the thread if none runs.
 */
#include "vzValueMediator.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "koThread.h"
#include "zeaddresstext.h"
#include "random_draw.h"
#include "tick_count.h"
#include "zebyteorder.h"
#include "zemessagereceiver.h"
#include "zemessagesender.h"
#include "zenetwork.h"

namespace {

// The mediator whose receive runs on this thread, if any.
thread_local const vzValueMediator* tReceiving = nullptr;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// Arming while already armed keeps the first time, so a burst of events within the blank time
// yields one fire, timed from the first.
void vzValueMediator::EventGate::arm(uint32_t now) {
  if (armed) return;
  armed = true;
  armedAt = now;
}

bool vzValueMediator::EventGate::fire(uint32_t now) {
  // Unsigned subtraction stays right across tick wrap: blank time 1000 and armed at 5000 fire at
  // 6001 or later, not at 6000.
  if (!armed || now - armedAt <= blankTime) return false;
  armed = false;
  return true;
}

vzValueMediator::vzValueMediator(ValueMediatorEventProc procedure, void* user)
    : _procedure(procedure), _user(user) {
  zeNetwork::initialize();
  _sender = std::make_unique<zeMessageSender>(StreamId);
  _receiver = std::make_unique<zeMessageReceiver>(StreamId);
  _receiver->setReceiveProc(&vzValueMediator::receiveProc, this);
  _receiver->setMaximumMessageLength(MessageSize);
  _values.reserve(128);
  _lastSeen.reserve(128);
}

vzValueMediator::~vzValueMediator() {
  // _openFlag is cleared first so the mediator thread also closes the sockets as it leaves its
  // loop; the closes below cover a thread never started.
  _openFlag = false;
  stopThread();
  _receiver->close();
  _sender->close();
  _receiver.reset();
  _sender.reset();
  zeNetwork::shutdown();
}

// Time of opening, process, host and (in the bytes the format leaves zero) 32 random
// bits, so that two mediators opened in one millisecond by one process still differ.
void vzValueMediator::buildIdentity() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Bytes 18 to 31 stay zero; the identity is also the first 32 bytes of every message.
  std::memset(_identity, 0, sizeof _identity);
  ze::putLE32(_identity + 0, static_cast<uint32_t>(now.tv_sec));
  ze::putLE16(_identity + 4, static_cast<uint16_t>(now.tv_nsec / 1000000));
  ze::putLE32(_identity + 6, static_cast<uint32_t>(getpid()));
  ze::putLE32(_identity + 10, zeNetwork::getLocalAddress().hash());
  ze::putLE32(_identity + 14, vzRandomBits());
}

bool vzValueMediator::open() {
  if (_openFlag) return true;
  if (onWorkerThread()) return false;  // reopening from inside an event is not supported
  stopThread();  // reaps a thread that was stopped from inside its own event
  // Set before the sockets open, so a setter called after a failed opening reopens them and starts
  // the thread.
  _openFlag = true;
  buildIdentity();
  {
    // Before the receiver opens: a value detected from then on must keep its gate.
    std::lock_guard locked(_lock);
    const uint32_t now = vzTickCount();
    _detectedGate.armed = false;
    _detectedGate.armedAt = now;
    _lostGate.armed = false;
    _lostGate.armedAt = now;
  }
  if (!_sender->open()) return false;
  if (!_receiver->open()) {
    _sender->close();
    return false;
  }
  startThread();
  return true;
}

// The mediator thread runs while the mediator is meant to be open and both
// sockets are: after a good opening, or once a setter has reopened what a
// failed opening left closed.
void vzValueMediator::startThread() {
  // The thread starts only while meant open, not twice, not from inside an event, and only once
  // both sockets are open.
  if (!_openFlag || _thread || onWorkerThread() || !isOpen()) return;
  _runFlag = true;
  _thread = std::make_unique<koThread>(&vzValueMediator::threadLoopProc, this, false);
}

bool vzValueMediator::onWorkerThread() const {
  // True on the mediator thread, found by its id, and inside receiveProc, found by the
  // thread-local mark.
  return _threadId.load() == std::this_thread::get_id() || tReceiving == this;
}

// Clears the run flag and waits for the mediator thread, unless called on it: then
// the thread ends after the event procedure returns and is reaped later.
void vzValueMediator::stopThread() {
  _runFlag = false;
  if (!_thread || _threadId.load() == std::this_thread::get_id()) return;
  _thread->waitFor(koThread::Infinite);
  _thread.reset();
}

// From an event procedure the sockets cannot be closed here (the receiving thread
// would wait for itself, or for our lock): the mediator thread closes them as it
// leaves its loop.
bool vzValueMediator::close() {
  if (!_openFlag) return true;
  _openFlag = false;
  if (onWorkerThread()) {
    _runFlag = false;
    return true;
  }
  stopThread();
  _receiver->close();
  _sender->close();
  return true;
}

bool vzValueMediator::isOpen() const { return _sender->isOpen() && _receiver->isOpen(); }

void vzValueMediator::setAddress(const koString& address) {
  // An unchanged address reopens nothing; otherwise both sockets take the new one and are opened
  // again only while the mediator is meant to be open.
  if (sameAddressText(_sender->getAddress().c_str(), address.c_str())) return;
  _sender->close();
  _sender->setAddress(zeString(address.c_str()));
  if (_openFlag) _sender->open();
  _receiver->close();
  _receiver->setAddress(zeString(address.c_str()));
  if (_openFlag) _receiver->open();
  startThread();
}

koString vzValueMediator::getAddress() const { return koString(_sender->getAddress().c_str()); }

void vzValueMediator::setPort(unsigned short port) {
  if (port == _sender->getPort()) return;
  _sender->close();
  _sender->setPort(port);
  if (_openFlag) _sender->open();
  _receiver->close();
  _receiver->setPort(port);
  if (_openFlag) _receiver->open();
  startThread();
}

unsigned short vzValueMediator::getPort() const { return _sender->getPort(); }

void vzValueMediator::setTimeToLive(unsigned long ttl) {
  if (ttl == _sender->getTimeToLive()) return;
  _sender->close();
  // Time to live concerns sending only, so only the sender is reopened.
  _sender->setTimeToLive(static_cast<uint32_t>(ttl));
  if (_openFlag) _sender->open();
  startThread();
}

unsigned long vzValueMediator::getTimeToLive() const { return _sender->getTimeToLive(); }

void vzValueMediator::setPacketSize(unsigned size) {
  if (size != _sender->getPacketSize()) _sender->setPacketSize(size);
}

unsigned vzValueMediator::getPacketSize() const { return _sender->getPacketSize(); }

void vzValueMediator::addRejectionAddress(const koString& address) {
  if (!address.isEmpty()) _receiver->addRejectionAddress(zeString(address.c_str()));
}

void vzValueMediator::removeRejectionAddress(unsigned index) {
  if (index < _receiver->getNumRejectionAddress()) _receiver->removeRejectionAddress(index);
}

void vzValueMediator::removeAllRejectionAddress() { _receiver->removeAllRejectionAddress(); }

unsigned vzValueMediator::getNumRejectionAddress() const { return _receiver->getNumRejectionAddress(); }

koString vzValueMediator::getRejectionAddress(unsigned index) const {
  if (index >= _receiver->getNumRejectionAddress()) return koString();
  return koString(_receiver->getRejectionAddress(index).c_str());
}

void vzValueMediator::setEventBlankTimeInValueDetected(unsigned long ms) {
  std::lock_guard locked(_lock);
  _detectedGate.blankTime = static_cast<uint32_t>(ms);
}

unsigned long vzValueMediator::getEventBlankTimeInValueDetected() const {
  std::lock_guard locked(_lock);
  return _detectedGate.blankTime;
}

void vzValueMediator::setEventBlankTimeInValueLost(unsigned long ms) {
  std::lock_guard locked(_lock);
  _lostGate.blankTime = static_cast<uint32_t>(ms);
}

unsigned long vzValueMediator::getEventBlankTimeInValueLost() const {
  std::lock_guard locked(_lock);
  return _lostGate.blankTime;
}

int vzValueMediator::getFreeValue(int minimum, int maximum) {
  if (maximum <= minimum) return minimum;
  // The span is computed in 64 bits so the full int range does not overflow; 10 to 13 gives span 3
  // and a result of 10, 11 or 12.
  const int64_t span = static_cast<int64_t>(maximum) - minimum;
  return static_cast<int>(minimum + vzRandomDraw() % span);
}

void vzValueMediator::send() {
  unsigned char message[MessageSize];
  // Bytes 0 to 31 hold the identity and 32 to 35 the value little-endian, which makes MessageSize
  // 36.
  std::memcpy(message, _identity, sizeof _identity);
  ze::putLE32(message + 32, static_cast<uint32_t>(_value.load()));
  _sender->send(reinterpret_cast<const char*>(message), MessageSize);
}

unsigned vzValueMediator::threadLoopProc(void* object) {
  return static_cast<vzValueMediator*>(object)->threadLoop();
}

unsigned vzValueMediator::threadLoop() {
  _threadId = std::this_thread::get_id();
  uint32_t lastSent = 0;
  while (_runFlag) {
    const uint32_t now = vzTickCount();
    // lastSent starting at 0 announces on the first pass unless the tick count is within the
    // notify interval of 0.
    if (now - lastSent > _notifyInterval) {
      lastSent = now;
      send();
    }
    sleepMs(5);
    {
      std::lock_guard locked(_lock);
      for (size_t i = 0; i < _values.size();) {
        // Signed age: a _lastSeen stamped by receive after now was read gives a negative age, not
        // a huge unsigned one, so that value stays. Lost interval 5000, seen at 1000, now 6001:
        // age 5001, lost.
        if (static_cast<int32_t>(now - _lastSeen[i]) > static_cast<int64_t>(_lostInterval)) {
          const int value = _values[i];
          _lostGate.arm(vzTickCount());
          // i is not advanced, because erasing shifts the next entry into it; both vectors are
          // erased together to stay parallel.
          _values.erase(_values.begin() + static_cast<std::ptrdiff_t>(i));
          _lastSeen.erase(_lastSeen.begin() + static_cast<std::ptrdiff_t>(i));
          if (_procedure != nullptr)
            _procedure(ValueLostEvent, reinterpret_cast<void*>(static_cast<intptr_t>(value)), _user);
        } else {
          ++i;
        }
      }
    }
    sleepMs(5);
    {
      std::lock_guard locked(_lock);
      const uint32_t at = vzTickCount();
      // Both gates are checked every pass so each is disarmed when it fires; one ValueListEvent
      // covers both, with a view into _values valid only under _lock.
      const bool detectedFired = _detectedGate.fire(at);
      const bool lostFired = _lostGate.fire(at);
      if ((detectedFired || lostFired) && _procedure != nullptr) {
        ValueListData list{static_cast<uint32_t>(_values.size()), _values.data()};
        _procedure(ValueListEvent, &list, _user);
      }
    }
    sleepMs(5);
  }
  // When _openFlag was cleared, by close from inside an event or by the destructor, the sockets
  // are closed here, after this loop's last event.
  if (!_openFlag) {
    _receiver->close();
    _sender->close();
  }
  _threadId = std::thread::id();
  return 0;
}

void vzValueMediator::receiveProc(char* data, uint32_t length, void* user) {
  // The mark makes close from within this message's events defer the socket closing to the
  // mediator thread.
  tReceiving = static_cast<const vzValueMediator*>(user);
  static_cast<vzValueMediator*>(user)->receive(data, length);
  tReceiving = nullptr;
}

void vzValueMediator::receive(char* data, unsigned length) {
  if (data == nullptr || length != MessageSize) return;
  if (std::memcmp(data, _identity, sizeof _identity) == 0) return;
  const int value = static_cast<int>(ze::getLE32(data + 32));
  // Raised before _lock is taken, for every message from another peer carrying this peer's own
  // value, not only the first.
  if (value == _value && _procedure != nullptr) _procedure(SameValueEvent, nullptr, _user);

  std::lock_guard locked(_lock);
  const uint32_t now = vzTickCount();
  // A known value only refreshes its tick; a new one is added up to MaxValues, arms the detected
  // gate and raises ValueDetectedEvent under _lock.
  for (size_t i = 0; i < _values.size(); ++i) {
    if (_values[i] == value) {
      _lastSeen[i] = now;
      return;
    }
  }
  if (_values.size() >= MaxValues) return;
  _values.push_back(value);
  _lastSeen.push_back(now);
  _detectedGate.arm(now);
  if (_procedure != nullptr)
    _procedure(ValueDetectedEvent, reinterpret_cast<void*>(static_cast<intptr_t>(value)), _user);
}
