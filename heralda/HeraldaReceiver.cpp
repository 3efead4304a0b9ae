/*
 * Keeps a transport receiver on the status stream and a thread that pulls messages from it,
 * decodes each one, merges it into the kept record and calls back with the change mask. The
 * network is initialised before the transport exists, and the length cap is set before the thread
 * starts. Teardown runs in reverse order: close, stop flag, join, release, shutdown. The address,
 * port and time-to-live setters close the transport and reopen it only when `_openFlag` says the
 * owner wants it open, so on a closed receiver they only store the value.
 */
#include "HeraldaReceiver.h"

#include <chrono>
#include <thread>

#include "HeraldaMessage.h"
#include "zeaddresstext.h"
#include "koThread.h"
#include "zemessagereceiver.h"
#include "zenetwork.h"

HeraldaReceiver::HeraldaReceiver(HeraldaCallback callback, void* user)
    : _callback(callback), _user(user) {
  zeNetwork::initialize();
  _receiver = std::make_unique<zeMessageReceiver>(HeraldaStreamId);
  // Set before the thread is created, so no receive ever runs without the cap.
  _receiver->setMaximumMessageLength(HeraldaMaxMessageLength);
  // Created last because the loop reads `_receiver` from its first pass.
  _thread = std::make_unique<koThread>(&HeraldaReceiver::threadLoopProc, this, false);
}

HeraldaReceiver::~HeraldaReceiver() {
  if (_openFlag) close();
  // The close above aborted a blocked receive; the loop sees the flag within 10 ms.
  _runFlag = false;
  // The join must come before `_receiver.reset()`, because the loop dereferences it until it sees
  // the flag.
  _thread->waitFor(koThread::Infinite);
  _thread.reset();
  _receiver.reset();
  zeNetwork::shutdown();
}

bool HeraldaReceiver::open() {
  if (_openFlag) return true;
  // The flag is set before the attempt, so later setters reopen even when this open fails.
  _openFlag = true;
  return _receiver->open();
}

bool HeraldaReceiver::close() {
  if (!_openFlag) return true;
  _openFlag = false;
  return _receiver->close();
}

bool HeraldaReceiver::isOpen() const { return _receiver->isOpen(); }

void HeraldaReceiver::setAddress(const koString& address) {
  // `sameAddressText` reads a null text as "", so a null and an empty address count as equal and
  // trigger no reopen.
  if (sameAddressText(_receiver->getAddress().c_str(), address.c_str())) return;
  // Closed unconditionally; a receiver the owner keeps closed stays closed because the reopen
  // below checks `_openFlag`.
  _receiver->close();
  _receiver->setAddress(zeString(address.c_str()));
  if (_openFlag) _receiver->open();
}

koString HeraldaReceiver::getAddress() const { return koString(_receiver->getAddress().c_str()); }

void HeraldaReceiver::setPort(unsigned short port) {
  if (port == _receiver->getPort()) return;
  _receiver->close();
  _receiver->setPort(port);
  if (_openFlag) _receiver->open();
}

unsigned short HeraldaReceiver::getPort() const { return _receiver->getPort(); }

void HeraldaReceiver::setTimeToLive(unsigned long ttl) {
  if (ttl == _receiver->getTimeToLive()) return;
  _receiver->close();
  _receiver->setTimeToLive(static_cast<uint32_t>(ttl));
  if (_openFlag) _receiver->open();
}

unsigned long HeraldaReceiver::getTimeToLive() const { return _receiver->getTimeToLive(); }

void HeraldaReceiver::addRejectionAddress(const koString& address) {
  if (address.isEmpty()) return;
  _receiver->addRejectionAddress(zeString(address.c_str()));
}

void HeraldaReceiver::removeRejectionAddress(unsigned index) {
  if (index < _receiver->getNumRejectionAddress()) _receiver->removeRejectionAddress(index);
}

void HeraldaReceiver::removeAllRejectionAddress() { _receiver->removeAllRejectionAddress(); }

unsigned HeraldaReceiver::getNumRejectionAddress() const { return _receiver->getNumRejectionAddress(); }

koString HeraldaReceiver::getRejectionAddress(unsigned index) const {
  if (index >= _receiver->getNumRejectionAddress()) return koString();
  return koString(_receiver->getRejectionAddress(index).c_str());
}

void HeraldaReceiver::setReceiveOn(bool on) { _receiveOn = on; }
bool HeraldaReceiver::getReceiveOn() const { return _receiveOn; }

unsigned HeraldaReceiver::threadLoopProc(void* object) {
  return static_cast<HeraldaReceiver*>(object)->threadLoop();
}

unsigned HeraldaReceiver::threadLoop() {
  while (_runFlag) {
    char* data = nullptr;
    uint32_t length = 0;
    if (_receiver->receive(&data, &length)) {
      receive(data, length);
    } else {
      // When nothing was received, this pause keeps an idle or closed transport from spinning the
      // loop; it also bounds how late `_runFlag` is seen.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::yield();
  }
  return 0;
}

void HeraldaReceiver::receive(char* data, unsigned length) {
  // A message dropped here is neither decoded nor merged, so the next one reports its fields
  // against the older kept record.
  if (!_receiveOn) return;
  Heralda received;
  // Decoding goes into a fresh record, so a refused message leaves `_kept` and the callback
  // untouched.
  if (!decodeHeraldaMessage(data, length, received)) return;
  const int mask = mergeHeraldaChanges(_kept, received);
  // The callback gets `_kept`, not `received`. The mask can be non-zero for an identical message
  // with an empty address, because that always sets its bit.
  if (_callback != nullptr) _callback(mask, _kept, _user);
}
