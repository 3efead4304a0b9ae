#include "zemessagesender.h"

#include "zefmtdata.h"

zeMessageSender::zeMessageSender(uint32_t streamId) : _streamId(streamId) {
  _rate.calibrate();
  resetStatistics();
}

zeMessageSender::~zeMessageSender() { close(); }

bool zeMessageSender::open() {
  if (_open.load()) return false;
  _rate.resume();
  const bool ok = _group.open(_address, _port, _timeToLive, false, 8192, zeMulticastGroup::modeSend,
                              _tryUnicast);
  resetStatistics();
  _open.store(ok);
  return ok;
}

bool zeMessageSender::close() {
  if (!_open.exchange(false)) return false;
  _rate.interrupt();
  _group.abortSend(1);
  _group.close();  // wakes a blocked send and waits for it to leave the socket
  _sending.waitUntilUnused();
  resetStatistics();
  return true;
}

void zeMessageSender::resetStatistics() {
  std::lock_guard<std::mutex> lock(_statsLock);
  _byteMeter.reset();
  _messageMeter.reset();
  _messagesSent = 0;
  _packetsSent = 0;
}

uint32_t zeMessageSender::getTransmissionRate() const {
  std::lock_guard<std::mutex> lock(_statsLock);
  return static_cast<uint32_t>(_byteMeter.getRate() * 8);
}

uint32_t zeMessageSender::getMessageRate() const {
  std::lock_guard<std::mutex> lock(_statsLock);
  return static_cast<uint32_t>(_messageMeter.getRate());
}

bool zeMessageSender::send(const char* data, uint32_t length, OnWireProc onWire, void* user) {
  const zeUseCount::Scope inside(_sending);
  if (!_open.load()) return false;

  const uint32_t packetSize = _packetizer.getPacketSize();
  _rate.reset();
  {
    std::lock_guard<std::mutex> lock(_statsLock);
    _byteMeter.mark();
    _messageMeter.mark();
  }
  _packetizer.packetize(data, length);
  const uint32_t numPackets = _packetizer.getNumPackets();

  MulticastMessageHeader header;
  header.streamId = _streamId;
  header.serial = _packetizer.getSerial();
  header.totalLength = length;
  header.packetSize = packetSize;
  header.numPackets = numPackets;
  char headerBytes[MulticastMessageHeader::kSize];
  header.write(headerBytes);
  _rate.waitTurn();
  uint32_t accepted = _group.send(headerBytes, MulticastMessageHeader::kSize) == 1 ? 1 : 0;
  _rate.sent(MulticastMessageHeader::kSize);

  const uint32_t count = _transmissionCount;
  uint32_t sent = 0;
  for (uint32_t t = 1; t <= count && _open.load(); ++t) {
    for (uint32_t i = 0; i < numPackets && _open.load(); ++i) {
      char* packet = _packetizer.getPacket(i);
      if (t == count && i + 1 == numPackets) packet[32] = 1;  // the last-packet flag
      _rate.waitTurn();
      if (_group.send(packet, static_cast<int>(packetSize)) == 1) ++accepted;
      ++sent;
      _rate.sent(packetSize);
    }
    if (t == 1 && onWire != nullptr) {
      onWire(user);
      onWire = nullptr;
    }
  }
  if (onWire != nullptr) onWire(user);

  {
    std::lock_guard<std::mutex> lock(_statsLock);
    _byteMeter.add(sent * (packetSize + 28) + MulticastMessageHeader::kSize + 28);
    _messageMeter.add(1);
  }
  _packetsSent += sent;
  _messagesSent += 1;
  return accepted != 0;
}
