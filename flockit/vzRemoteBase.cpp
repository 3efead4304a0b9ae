/*
 * Runs one remote-invocation end over a sender, a receiver, a send queue and a channel thread.
 * Every change of the channel runs under the channel lock, flushes the queue and closes through
 * closeSockets, which bumps _generation. The channel thread notes the generation before each
 * receive, and handle passes a message on only if it still matches while the end runs and is open.
 */
#include "vzRemoteBase.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "koCriticalSection.h"
#include "koThread.h"
#include "zeaddresstext.h"
#include "remote_message.h"
#include "zemessagereceiver.h"
#include "zemessagesender.h"
#include "zenetwork.h"
#include "destination_turn.h"
#include "zesendqueue.h"

// The members are built before the thread, which starts last, so threadLoop never sees a missing
// sender, receiver or queue; the turn starts at the sender's current destination.
vzRemoteBase::vzRemoteBase() {
  zeNetwork::initialize();
  _sender = std::make_unique<zeMessageSender>(RemoteInvokeStreamId);
  _receiver = std::make_unique<zeMessageReceiver>(RemoteInvokeStreamId);
  _receiver->setMaximumMessageLength(kMaximumMessageLength);
  _queue = std::make_unique<zeSendQueue>(*_sender, 2, zeSendQueue::Mode::FirstCopyInline);
  _turn = std::make_unique<DestinationTurn>();
  _turn->setDestination(_sender->getAddress().c_str(), _sender->getPort());
  _queue->setTurn(_turn.get());
  _thread = std::make_unique<koThread>(&vzRemoteBase::threadLoopProc, this, false);
}

vzRemoteBase::~vzRemoteBase() {
  // The thread is stopped first, so nothing uses the queue, turn or sockets while they are
  // destroyed; the queue goes before the sender it sends through.
  stopThread();
  _queue.reset();
  _turn.reset();
  _sender.reset();
  _receiver.reset();
  zeNetwork::shutdown();
}

void vzRemoteBase::stopThread() {
  {
    std::lock_guard<std::recursive_mutex> guard(_channelLock);
    _runFlag = false;
    if (_openFlag.exchange(false)) closeSockets();
  }
  // The wait happens outside the channel lock: the channel thread takes that lock in handle, so
  // waiting under it could block forever. Resetting the thread makes a second call skip this.
  if (_thread) {
    _thread->waitFor(koThread::Infinite);
    _thread.reset();
  }
}

bool vzRemoteBase::openSockets() {
  if (!_sender->open()) return false;
  // A failed receiver closes the sender again, so the pair is open together or not at all.
  if (!_receiver->open()) {
    _sender->close();
    return false;
  }
  return true;
}

// What is queued leaves on this channel first. Then the receiver: its close aborts
// the channel thread's blocked wait.
void vzRemoteBase::closeSockets() {
  _queue->flush();
  // The new generation is in place before the receiver's close wakes the channel thread, so the
  // message that thread may hold is dropped.
  ++_generation;
  _receiver->close();
  _sender->close();
}

bool vzRemoteBase::open() {
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  if (_openFlag.exchange(true)) return true;
  return openSockets();
}

bool vzRemoteBase::close() {
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  if (_openFlag.exchange(false)) closeSockets();
  return true;
}

// Unlike the open flag, this reflects the sockets, so it is false after a failed open.
bool vzRemoteBase::isOpen() const { return _sender->isOpen() && _receiver->isOpen(); }

void vzRemoteBase::setProperty(const koObjectPtr<vzRMIProperty>& property) {
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  _property = property;
  updateProperty();
}

koString vzRemoteBase::getAddress() const {
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  return _property ? _property->getAddress() : koString();
}

unsigned long vzRemoteBase::getTimeToLive() const {
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  return _property ? _property->getTimeToLive() : 0;
}

void vzRemoteBase::setAddress(const koString& address) {
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  // An unchanged group keeps the channel open: reopening would lose what arrives meanwhile.
  if (!_property || sameAddressText(_property->getAddress().c_str(), address.c_str())) return;
  _property->setAddress(address);
  updateProperty();
}

void vzRemoteBase::setTimeToLive(unsigned long timeToLive) {
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  if (!_property || _property->getTimeToLive() == timeToLive) return;
  _property->setTimeToLive(timeToLive);
  updateProperty();
}

void vzRemoteBase::updateProperty() {
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  if (!_property) return;
  const vzRMIProperty& p = *_property;
  _queue->flush();  // the sender's settings change only while it does not send
  const bool wasOpen = _openFlag.exchange(false);
  if (wasOpen) closeSockets();
  if (!sameAddressText(_sender->getAddress().c_str(), p.getAddress().c_str())) {
    _sender->setAddress(zeString(p.getAddress().c_str()));
    _receiver->setAddress(zeString(p.getAddress().c_str()));
  }
  if (p.getPort(vzRMIProperty::SendPortID) != _sender->getPort())
    _sender->setPort(p.getPort(vzRMIProperty::SendPortID));
  // Refreshed after the sender's address and port may have changed, so the queue's turn follows
  // the new destination.
  _turn->setDestination(_sender->getAddress().c_str(), _sender->getPort());
  if (p.getPort(vzRMIProperty::ReceivePortID) != _receiver->getPort())
    _receiver->setPort(p.getPort(vzRMIProperty::ReceivePortID));
  if (p.getTimeToLive() != _sender->getTimeToLive())
    _sender->setTimeToLive(static_cast<uint32_t>(p.getTimeToLive()));
  if (p.getPacketSize() != _sender->getPacketSize()) _sender->setPacketSize(p.getPacketSize());
  if (p.getMaximumTransmissionRate() != _sender->getMaximumTransmissionRate())
    _sender->setMaximumTransmissionRate(p.getMaximumTransmissionRate());
  if (p.getTransmissionCount() != _sender->getTransmissionCount())
    _sender->setTransmissionCount(p.getTransmissionCount());
  if (wasOpen) {
    _openFlag = true;
    // The flag is set again even if opening fails, so open stays a no-op until close.
    openSockets();
  }
}

unsigned vzRemoteBase::threadLoopProc(void* object) {
  return static_cast<vzRemoteBase*>(object)->threadLoop();
}

// Waits for the outer lock as long as the channel stays as it was; false (not
// holding it) once the channel was closed or is being destroyed.
bool vzRemoteBase::enterOuterLock(const koCriticalSection* lock, uint32_t generation) const {
  // Polling instead of blocking lets a thread that holds the outer lock close the end: the close
  // changes the generation and this loop gives up.
  while (!lock->tryEnter()) {
    if (!_runFlag || _generation != generation) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void vzRemoteBase::handle(char* data, unsigned length, uint32_t generation) {
  // The pointer is read once, so the lock released is the one taken even if _outerLock changes
  // meanwhile.
  const koCriticalSection* outer = _outerLock;
  std::unique_lock<const koCriticalSection> held;
  if (outer) {
    if (!enterOuterLock(outer, generation)) return;
    held = std::unique_lock(*outer, std::adopt_lock);
  }
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  // Closed or reopened meanwhile: the message went with the old sockets.
  if (_runFlag && _openFlag && _generation == generation) receive(data, length);
}

unsigned vzRemoteBase::threadLoop() {
  while (_runFlag) {
    char* data = nullptr;
    uint32_t length = 0;
    // Read before the wait, so a close during it leaves the message with an old generation and
    // handle drops it.
    const uint32_t generation = _generation;
    if (_receiver->receive(&data, &length)) {
      handle(data, length, generation);
    } else {
      // After a failed receive the loop sleeps 10 ms rather than retrying at once, so a closed
      // channel does not keep this thread busy.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return 0;
}
