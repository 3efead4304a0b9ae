#include "vzRemoteBase.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "koThread.h"
#include "zeaddresstext.h"
#include "remote_message.h"
#include "zemessagereceiver.h"
#include "zemessagesender.h"
#include "zenetwork.h"
#include "zesendqueue.h"

vzRemoteBase::vzRemoteBase() {
  zeNetwork::initialize();
  _sender = std::make_unique<zeMessageSender>(RemoteInvokeStreamId);
  _receiver = std::make_unique<zeMessageReceiver>(RemoteInvokeStreamId);
  _queue = std::make_unique<zeSendQueue>(*_sender, 2, zeSendQueue::Mode::FirstCopyInline);
  _thread = std::make_unique<koThread>(&vzRemoteBase::threadLoopProc, this, false);
}

vzRemoteBase::~vzRemoteBase() {
  stopThread();
  _queue.reset();
  _sender.reset();
  _receiver.reset();
  zeNetwork::shutdown();
}

void vzRemoteBase::stopThread() {
  if (_openFlag.exchange(false)) closeSockets();
  _runFlag = false;
  if (_thread) {
    _thread->waitFor(koThread::Infinite);
    _thread.reset();
  }
}

bool vzRemoteBase::openSockets() {
  if (!_sender->open()) return false;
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
  _receiver->close();
  _sender->close();
}

bool vzRemoteBase::open() {
  if (_openFlag.exchange(true)) return true;
  return openSockets();
}

bool vzRemoteBase::close() {
  if (_openFlag.exchange(false)) closeSockets();
  return true;
}

bool vzRemoteBase::isOpen() const { return _sender->isOpen() && _receiver->isOpen(); }

void vzRemoteBase::setProperty(const koObjectPtr<vzRMIProperty>& property) {
  _property = property;
  updateProperty();
}

void vzRemoteBase::updateProperty() {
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
    openSockets();
  }
}

unsigned vzRemoteBase::threadLoopProc(void* object) {
  return static_cast<vzRemoteBase*>(object)->threadLoop();
}

unsigned vzRemoteBase::threadLoop() {
  while (_runFlag) {
    char* data = nullptr;
    uint32_t length = 0;
    if (_receiver->receive(&data, &length)) {
      receive(data, length);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return 0;
}
