/*
 * Implements zeMessageReader. take sends each datagram one of three ways: an exact 64-byte
 * message-kind datagram goes to takeHeader; anything else, while a message is read, goes to
 * takePacket; while idle, it goes to strayFlowed, which only counts it as flow. takeHeader starts
 * the reassembler and checks serials through _gaps. takePacket feeds the reassembler until the
 * message completes (delivered) or its flagged last packet leaves it incomplete (giveUp).
 * Reading-thread fields are used without the lock, while statistics, meters, the rejection list
 * and the sender address change only under _lock, and counts stop at INT_MAX through addTo.
 */
#include "zemessagereader.h"

#include <climits>

#include "zefmtdata.h"

namespace {

// Counts stop at an int's largest: they are read as ints, and never wrap.
void addTo(uint32_t& count, uint64_t n) { count = static_cast<uint32_t>(std::min<uint64_t>(count + n, INT_MAX)); }

}  // namespace

bool zeMessageReader::take(const char* datagram, uint32_t length, const SenderSource& sender) {
  // Cleared first, so every early return below reports a datagram that is not the stream's own;
  // only an accepted header or packet sets it again.
  _lastWasOwn = false;
  // A header is known by exact length and kind alone, so a 64-byte datagram of the packet kind
  // falls through to packet handling.
  if (length == MulticastMessageHeader::kSize &&
      zewire::opensWith(datagram, length, kMulticastKindMessage))
    return takeHeader(datagram, sender);
  if (!_reading) {
    strayFlowed(datagram, length, sender);
    return false;
  }
  return takePacket(datagram, length, sender);
}

// A packet of a message whose header this reader did not take (it began
// before the receiver listened: a desk joining a slow stream), or a repeat
// of one given up: the stream flows, though the message cannot be read.
void zeMessageReader::strayFlowed(const char* datagram, uint32_t length, const SenderSource& sender) {
  MulticastPacketHeader h;
  if (!h.read(datagram, length)) return;
  std::lock_guard<std::mutex> lock(_lock);
  // A rejected sender's stray packets do not count as flow either.
  if (_hasRejections && _rejected.contains(sender.getSenderAddress())) return;
  // Each meter add in this file counts 28 more bytes per datagram for the IP and UDP headers.
  _byteMeter.add(length + 28);
  _messageMeter.flowed();
}

bool zeMessageReader::takeHeader(const char* datagram, const SenderSource& sender) {
  MulticastMessageHeader h;
  // The return value is not checked, because take already checked the length and kind that read
  // tests.
  h.read(datagram, MulticastMessageHeader::kSize);
  const zeString from = sender.getSenderAddress();
  bool rejected;
  {
    std::lock_guard<std::mutex> lock(_lock);
    // The address is recorded before the checks below, so a refused header still shows as the last
    // sender.
    _senderAddress = from;
    rejected = _hasRejections && _rejected.contains(from);
  }
  // A reader made with stream id 0 accepts headers of any stream.
  if (rejected || (_streamId != 0 && h.streamId != _streamId) ||
      !_reassembler.accepts(h.totalLength, h.numPackets, h.packetSize)) {
    // drop counts only while a message is read, and that message carries on.
    drop();
    return false;
  }
  // A valid header ends the message in progress; only that one is lost.
  if (_reading) giveUp();
  // begin must follow giveUp, which reads the old message's packet counts from the reassembler.
  _reassembler.begin(h.serial, h.totalLength, h.numPackets, h.packetSize);
  _reading = true;
  _lastWasOwn = true;
  _quietSpells = 0;
  _messageSender = sender.getSenderId();
  _readingPacketSize = h.packetSize;
  _messageBegan = clockMs();
  // 64-bit, so the count times the size cannot wrap; for example, 100 packets of 1024 bytes give
  // 64 + 102400 = 102464 bytes and 101 datagrams.
  const uint64_t wire = MulticastMessageHeader::kSize + uint64_t{h.numPackets} * h.packetSize;
  if (wire > _largestWireLength) {
    _largestWireLength = wire;
    _largestDatagrams = h.numPackets + 1;
  }
  {
    std::lock_guard<std::mutex> lock(_lock);
    const zeSerialGaps::Noted noted = _gaps.note(_messageSender, h.streamId, h.serial, _messageBegan);
    // A late header (-1) takes back only what an earlier gap counted.
    if (noted.missing < 0)
      _missedMessages -= _missedMessages != 0 ? 1 : 0;
    else
      addTo(_missedMessages, static_cast<uint32_t>(noted.missing));
    // A loss held by giveUp counts only once this header confirms it; the hold ends either way.
    if (_lossHeld && noted.heldConfirmed) {
      addTo(_lostMessages, 1);
      addTo(_lostPackets, _lossHeldPackets);
    }
    _lossHeld = false;
    _messageInStream = noted.inStream;
    _byteMeter.mark();
    _messageMeter.mark();
    _byteMeter.add(MulticastMessageHeader::kSize + 28);
    _packetSize = h.packetSize;
  }
  // A zero-length message needs no packet.
  return _reassembler.isComplete() ? delivered() : false;
}

bool zeMessageReader::takePacket(const char* datagram, uint32_t length, const SenderSource& sender) {
  // The sender must match by address and port, and the length must be exactly the header's packet
  // size.
  if (length != _readingPacketSize || !_reassembler.belongs(datagram, length) ||
      !(sender.getSenderId() == _messageSender)) {
    drop();
    return false;
  }
  _lastWasOwn = true;
  _quietSpells = 0;
  MulticastPacketHeader h;
  // h is read here only for its lastPacket flag.
  h.read(datagram, length);
  _reassembler.add(datagram, length);
  {
    std::lock_guard<std::mutex> lock(_lock);
    addTo(_packetsReceived, 1);
    _byteMeter.add(length + 28);
    _messageMeter.flowed();
  }
  if (_reassembler.isComplete()) return delivered();
  // No further copy follows the flagged last packet.
  if (h.lastPacket != 0) giveUp();
  return false;
}

bool zeMessageReader::delivered() {
  _reading = false;
  std::lock_guard<std::mutex> lock(_lock);
  addTo(_messagesReceived, 1);
  _messageMeter.add(1);
  return true;
}

void zeMessageReader::giveUp() {
  _reading = false;
  // For example, 10 packets with 7 received count 3 lost packets.
  const uint32_t missing = _reassembler.getNumPackets() - _reassembler.getNumReceived();
  std::lock_guard<std::mutex> lock(_lock);
  // A message whose header did not go on from the stream's serials is held, not counted, until the
  // next header decides.
  if (!_messageInStream) {
    _lossHeld = true;
    _lossHeldPackets = missing;
    return;
  }
  addTo(_lostMessages, 1);
  addTo(_lostPackets, missing);
}

void zeMessageReader::idle() {
  if (_reading) {
    // With 1024-byte packets: (2·1052·8 + 1023) / 1024 = 17 spells; with 128-byte packets the
    // formula gives 3, so the minimum of 10 applies.
    if (++_quietSpells < quietSpellsToGiveUp(_readingPacketSize)) return;
    giveUp();
    // end comes after giveUp, so the counts are read before the reassembler is reset.
    _reassembler.end();
  }
  // Runs on every idle call, including right after a give-up.
  _reassembler.freeIdle();
}

void zeMessageReader::drop() {
  if (!_reading) return;
  std::lock_guard<std::mutex> lock(_lock);
  addTo(_droppedDatagrams, 1);
}

void zeMessageReader::addRejectionAddress(const zeString& address) {
  if (address.length() == 0) return;
  std::lock_guard<std::mutex> lock(_lock);
  _rejected.add(address, address);
  _hasRejections = true;
}

void zeMessageReader::removeRejectionAddress(uint32_t i) {
  std::lock_guard<std::mutex> lock(_lock);
  const zeString* address = _rejected.getAt(i);
  if (address == nullptr) return;
  // The key is copied before remove, so it does not refer into the entry being removed.
  const zeString key(*address);
  _rejected.remove(key);
  // With no rejections left, the datagram paths skip the hash lookup.
  _hasRejections = _rejected.getSize() != 0;
}

void zeMessageReader::removeAllRejectionAddress() {
  std::lock_guard<std::mutex> lock(_lock);
  _rejected.removeAll();
  _hasRejections = false;
}

uint32_t zeMessageReader::getNumRejectionAddress() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _rejected.getSize();
}

zeString zeMessageReader::getRejectionAddress(uint32_t i) const {
  std::lock_guard<std::mutex> lock(_lock);
  const zeString* address = _rejected.getAt(i);
  return address != nullptr ? *address : zeString();
}

zeString zeMessageReader::getSenderAddress() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _senderAddress;
}

uint32_t zeMessageReader::getPacketSize() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _packetSize;
}

uint32_t zeMessageReader::getReceiveRate() const {
  std::lock_guard<std::mutex> lock(_lock);
  // Bytes per second times 8 gives bits per second, truncated.
  return static_cast<uint32_t>(_byteMeter.getRate() * 8);
}

uint32_t zeMessageReader::getMessageRate() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _messageMeter.getWholeRate();
}

bool zeMessageReader::flowedWithin(uint32_t spanMs) const {
  std::lock_guard<std::mutex> lock(_lock);
  return _byteMeter.flowedWithin(spanMs);
}

uint32_t zeMessageReader::getNumReceivedMessages() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _messagesReceived;
}

uint32_t zeMessageReader::getNumReceivedPackets() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _packetsReceived;
}

uint32_t zeMessageReader::getNumLostMessages() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _lostMessages;
}

uint32_t zeMessageReader::getNumLostPackets() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _lostPackets;
}

uint32_t zeMessageReader::getNumMissedMessages() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _missedMessages;
}

uint32_t zeMessageReader::getNumDroppedDatagrams() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _droppedDatagrams;
}

void zeMessageReader::resetStatistics() {
  std::lock_guard<std::mutex> lock(_lock);
  _senderAddress = "";
  _packetSize = 0;
  _byteMeter.reset();
  _messageMeter.reset();
  // Only the shared statistics are reset; a message being read and the largest-message figures
  // stay.
  _messagesReceived = _packetsReceived = _lostMessages = _lostPackets = _missedMessages = _droppedDatagrams = 0;
  // Resets the serial tracking along with the counts, so no gap is measured against serials seen
  // before.
  _gaps.reset();
  _lossHeld = false;
}
