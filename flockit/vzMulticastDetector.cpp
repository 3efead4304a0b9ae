/*
 * Watches one multicast group and port and records the tick count of the latest complete message,
 * ignoring its contents. The receiver calls the static receiveProc with this object as user data,
 * and that call stamps _lastArrival; detected compares the stamp with the current tick count.
 * Setters touch the receiver only when the value differs: they close it first and reopen it only
 * if open was asked for.
 */
#include "vzMulticastDetector.h"

#include <cstring>

#include "zeaddresstext.h"
#include "tick_count.h"
#include "zemessagereceiver.h"
#include "zenetwork.h"

vzMulticastDetector::vzMulticastDetector() {
  zeNetwork::initialize();
  _receiver = std::make_unique<zeMessageReceiver>(0);
  _receiver->setMaximumMessageLength(kMaximumMessageLength);
  _receiver->setReceiveProc(&vzMulticastDetector::receiveProc, this);
}

// Closes and drops the receiver before shutting the network down, the reverse of the constructor's
// order.
vzMulticastDetector::~vzMulticastDetector() {
  _receiver->close();
  _receiver.reset();
  zeNetwork::shutdown();
}

// Closed first: a message taken just before the change must not count after it.
void vzMulticastDetector::reopen() {
  _receiver->close();
  _lastArrival = 0;
}

void vzMulticastDetector::setAddress(const koString& address) {
  if (sameAddressText(_receiver->getAddress().c_str(), address.c_str())) return;
  reopen();
  _receiver->setAddress(zeString(address.c_str()));
  if (_openFlag) _receiver->open();
}

koString vzMulticastDetector::getAddress() const { return koString(_receiver->getAddress().c_str()); }

void vzMulticastDetector::setPort(unsigned short port) {
  if (port == _receiver->getPort()) return;
  reopen();
  _receiver->setPort(port);
  if (_openFlag) _receiver->open();
}

unsigned short vzMulticastDetector::getPort() const { return _receiver->getPort(); }

void vzMulticastDetector::setTryUnicast(bool on) {
  if (on == _receiver->getTryUnicast()) return;
  reopen();
  _receiver->setTryUnicast(on);
  if (_openFlag) _receiver->open();
}

bool vzMulticastDetector::getTryUnicast() const { return _receiver->getTryUnicast(); }

bool vzMulticastDetector::open() {
  if (_openFlag) return true;
  _openFlag = true;
  _lastArrival = 0;
  return _receiver->open();
}

bool vzMulticastDetector::close() {
  if (!_openFlag) return true;
  _openFlag = false;
  return _receiver->close();
}

bool vzMulticastDetector::isOpen() const { return _receiver->isOpen(); }

bool vzMulticastDetector::detected(unsigned long milliseconds) const {
  const uint32_t now = vzTickCount();
  const uint32_t last = _lastArrival;
  // Example: last 1000, now 1500, 1000 milliseconds: 500 < 1000, so a message counts as detected.
  if (now < last) return true;  // the clock wrapped since
  return now - last < milliseconds;
}

// Only the arrival time is kept; the bytes are never looked at.
void vzMulticastDetector::receive(char*, unsigned) { _lastArrival = vzTickCount(); }

void vzMulticastDetector::receiveProc(char* data, uint32_t length, void* user) {
  static_cast<vzMulticastDetector*>(user)->receive(data, length);
}
