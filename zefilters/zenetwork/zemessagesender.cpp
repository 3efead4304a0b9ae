#include "zemessagesender.h"

#include <algorithm>

#include "zefmtdata.h"

zeMessageSender::zeMessageSender(uint32_t streamId) : _streamId(streamId), _packetSize(_packetizer.getPacketSize()) {
  _rate.calibrateOnce();
  resetStatistics();
}

zeMessageSender::~zeMessageSender() { close(); }

bool zeMessageSender::open() {
  if (_open.load()) return false;
  if (!_interrupted.load()) _rate.resume();
  const bool ok = _group.open(_address, _port, _timeToLive, false, 8192, zeMulticastGroup::modeSend,
                              _tryUnicast);
  resetStatistics();
  _open.store(ok);
  return ok;
}

void zeMessageSender::interrupt() {
  _interrupted.store(true);
  _rate.interrupt();
}

void zeMessageSender::resume() {
  _interrupted.store(false);
  if (_open.load()) _rate.resume();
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

void zeMessageSender::setPacketSize(uint32_t size) { _packetSize = std::clamp(size, kMinPacketSize, kMaxPacketSize); }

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
  return _messageMeter.getWholeRate();
}

bool zeMessageSender::send(const char* data, uint32_t length) {
  return sendFirst(data, length) && sendRepeats();
}

bool zeMessageSender::sendFirst(const char* data, uint32_t length) {
  const zeUseCount::Scope inside(_sending);
  if (!_open.load()) return false;

  Pending& m = _pending;
  m = Pending{};
  if (_packetizer.getPacketSize() != _packetSize) _packetizer.setPacketSize(_packetSize);
  m.packetSize = _packetizer.getPacketSize();
  m.count = _transmissionCount;
  {
    std::lock_guard<std::mutex> lock(_statsLock);
    _byteMeter.mark();
    _messageMeter.mark();
    _byteMeter.add(MulticastMessageHeader::kSize + 28);
  }
  _packetizer.packetize(data, length);
  m.numPackets = _packetizer.getNumPackets();

  MulticastMessageHeader header;
  header.streamId = _streamId;
  header.serial = _packetizer.getSerial();
  header.totalLength = length;
  header.packetSize = m.packetSize;
  header.numPackets = m.numPackets;
  char headerBytes[MulticastMessageHeader::kSize];
  header.write(headerBytes);
  _rate.waitTurn();
  if (goingOn()) {
    if (_group.send(headerBytes, MulticastMessageHeader::kSize) == 1) ++m.accepted;
    _rate.sent(MulticastMessageHeader::kSize);
  }
  m.active = true;
  transmit(1);
  return true;
}

bool zeMessageSender::sendRepeats() {
  const zeUseCount::Scope inside(_sending);
  Pending& m = _pending;
  if (!m.active) return false;
  m.active = false;
  if (!_open.load()) return m.accepted != 0;  // closed since the first transmission: statistics restarted
  for (uint32_t t = 2; t <= m.count && goingOn(); ++t) transmit(t);
  {
    std::lock_guard<std::mutex> lock(_statsLock);
    _messageMeter.add(1);
  }
  _packetsSent += m.sent;
  _messagesSent += 1;
  return m.accepted != 0;
}

// Packets leave in batches: the sender sleeps until the credit covers a batch of
// a millisecond (or what is left of the transmission), then sends as many as the
// credit allows at once. A packet's time is taken anew for every batch, as the rate
// may change while the message is sent.
void zeMessageSender::transmit(uint32_t t) {
  Pending& m = _pending;
  if (t == m.count && m.numPackets > 0) _packetizer.getPacket(m.numPackets - 1)[32] = 1;  // the last-packet flag
  for (uint32_t i = 0; i < m.numPackets && goingOn();) {
    const uint32_t most = std::min(m.numPackets - i, kBatch);
    const int64_t wanted = std::min<int64_t>(kBatchNanoseconds, _rate.transmissionTime(m.packetSize) * (most - 1));
    const int64_t credit = _rate.waitCredit(wanted);
    if (!goingOn()) break;  // cut short while it waited: not sent, not charged
    const int64_t each = _rate.transmissionTime(m.packetSize);
    // A packet may leave while the credit spent before it stays within the credit.
    const uint32_t n = each == 0 ? most : static_cast<uint32_t>(std::min<int64_t>(most, 1 + credit / each));
    zeMulticastGroup::Datagram batch[kBatch];
    for (uint32_t k = 0; k < n; ++k) batch[k] = {_packetizer.getPacket(i + k), static_cast<int>(m.packetSize)};
    m.accepted += static_cast<uint32_t>(_group.sendBatch(batch, static_cast<int>(n)));
    m.sent += n;
    _rate.sent(uint64_t{n} * m.packetSize, n);
    {
      // Measured as it leaves: a message may take longer than the meter's silence.
      std::lock_guard<std::mutex> lock(_statsLock);
      _byteMeter.add(n * (m.packetSize + 28));
      _messageMeter.flowed();
    }
    i += n;
  }
}
