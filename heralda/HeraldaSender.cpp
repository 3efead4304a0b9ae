/*
 * Announces a status record: `send` encodes it into a writer that is reused for every message and
 * hands that buffer to a transport sender on the status stream. The network is initialised before
 * the transport is made and shut down after it is released. `_openFlag` holds what the owner asked
 * for. Address, port, time-to-live, rate and count changes go close, set, then `reopen`, which
 * opens again only when that flag is set. Packet size is set directly. `_transmissionOn` is atomic
 * so it can be switched from another thread.
 */
#include "HeraldaSender.h"

#include "HeraldaMessage.h"
#include "zeaddresstext.h"
#include "zemessagesender.h"
#include "zenetwork.h"
#include "zeoutputbytestream.h"

HeraldaSender::HeraldaSender()
    : _sender(nullptr), _writer(std::make_unique<zeOutputByteStream>()) {
  zeNetwork::initialize();
  _sender = std::make_unique<zeMessageSender>(HeraldaStreamId);
}

HeraldaSender::~HeraldaSender() {
  // Closed before release, so the transport ends any open state before `zeNetwork::shutdown`.
  _sender->close();
  _sender.reset();
  zeNetwork::shutdown();
}

bool HeraldaSender::open() {
  if (_openFlag) return true;
  // The flag is set before the attempt, so repeated opens return true at once and setters reopen.
  _openFlag = true;
  return _sender->open();
}

bool HeraldaSender::close() {
  if (!_openFlag) return true;
  _openFlag = false;
  return _sender->close();
}

bool HeraldaSender::isOpen() const { return _sender->isOpen(); }

// Opens the transport again after a setter closed it, when the owner wants it open.
void HeraldaSender::reopen() {
  if (_openFlag) _sender->open();
}

void HeraldaSender::setAddress(const koString& address) {
  // A null and an empty text compare equal here, so that case is no change and the transport is
  // not closed.
  if (sameAddressText(_sender->getAddress().c_str(), address.c_str())) return;
  _sender->close();
  _sender->setAddress(zeString(address.c_str()));
  reopen();
}

koString HeraldaSender::getAddress() const { return koString(_sender->getAddress().c_str()); }

void HeraldaSender::setPort(unsigned short port) {
  if (port == _sender->getPort()) return;
  _sender->close();
  _sender->setPort(port);
  reopen();
}

unsigned short HeraldaSender::getPort() const { return _sender->getPort(); }

void HeraldaSender::setTimeToLive(unsigned long ttl) {
  if (ttl == _sender->getTimeToLive()) return;
  _sender->close();
  _sender->setTimeToLive(static_cast<uint32_t>(ttl));
  reopen();
}

unsigned long HeraldaSender::getTimeToLive() const { return _sender->getTimeToLive(); }

void HeraldaSender::setMaxTransmissionRate(unsigned bitsPerSecond) {
  if (bitsPerSecond == _sender->getMaximumTransmissionRate()) return;
  _sender->close();
  _sender->setMaximumTransmissionRate(bitsPerSecond);
  reopen();
}

unsigned HeraldaSender::getMaxTransmissionRate() const { return _sender->getMaximumTransmissionRate(); }

void HeraldaSender::setTransmissionCount(unsigned count) {
  if (count == _sender->getTransmissionCount()) return;
  _sender->close();
  _sender->setTransmissionCount(count);
  reopen();
}

unsigned HeraldaSender::getTransmissionCount() const { return _sender->getTransmissionCount(); }

void HeraldaSender::setPacketSize(unsigned size) {
  // Unlike the other setters, this one neither closes nor reopens, so the transport stays open.
  if (size != _sender->getPacketSize()) _sender->setPacketSize(size);
}

unsigned HeraldaSender::getPacketSize() const { return _sender->getPacketSize(); }

void HeraldaSender::setTransmissionOn(bool on) { _transmissionOn = on; }
bool HeraldaSender::getTransmissionOn() const { return _transmissionOn; }

void HeraldaSender::send(const Heralda& status) {
  if (!_transmissionOn) return;
  // The encoder resets the writer first, so the buffer taken next holds only this record.
  encodeHeraldaMessage(status, *_writer);
  const char* data = nullptr;
  uint32_t length = 0;
  _writer->getBuffer(&data, &length);
  _sender->send(data, length);
}

void HeraldaSender::interrupt() { _sender->interrupt(); }
void HeraldaSender::resume() { _sender->resume(); }
