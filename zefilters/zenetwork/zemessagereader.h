// zeMessageReader: the message receiver's reading state machine. It takes received
// datagrams one at a time (outside input, checked field by field), rebuilds messages
// of its stream id from senders not rejected, and keeps the receiver's statistics.
// The receiver feeds it from its socket; tests and the fuzzer feed it directly.
//
//   Idle    --valid message header------------------------> Reading (or a delivered
//                                                             zero-length message)
//   Reading --packet completing the message---------------> Idle, delivered
//   Reading --flagged last packet, message incomplete-----> Idle, lost
//   Reading --valid message header-----------------------> lost, then as from Idle
//   Reading --quiet spells in a row (idle, see there)------> Idle, lost
//   Reading --anything else------------------------------> dropped, still Reading
//
// A valid header is one of the reader's stream, from a sender not rejected, whose
// length, packet size and count the reassembler accepts; a packet of the message
// is a datagram of its packet size from its header's sender (address and port)
// that the reassembler finds belongs to it (repetitions included). Anything else
// that arrives while a message is read (junk, a foreign packet, another sender's,
// a refused header, a datagram that could not be read) is counted and dropped,
// so that no stray datagram costs the message in progress, nor keeps it while
// its own datagrams stay away (idle). A packet that comes while no message is
// read (its header came before the reader listened) is dropped too, but counts
// as the stream flowing in the rates.
// A message whose header never came is counted missed once later headers'
// serials show the gap (zeserialgaps.h). A message given up counts lost at once
// when its header went on from the stream's serials, else once the next header
// shows that it did (a forged or stray header's message is no loss).
// Every count stops at an int's largest.
//
// Threads: one reading thread calls take, drop and abandon; the rejection list,
// the sender address and the statistics may be used from any thread (one lock).
#pragma once

#include <algorithm>

#include <cstdint>
#include <mutex>

#include "zehash.h"
#include "zereassembler.h"
#include "zesenderid.h"
#include "zeserialgaps.h"
#include "zestring.h"
#include "zethroughputmeter.h"

class zeMessageReader {
 public:
  // Supplies the source of the datagram just taken: its address as text
  // (asked only for headers) and its address and port.
  class SenderSource {
   public:
    virtual ~SenderSource() = default;
    virtual zeString getSenderAddress() const = 0;
    virtual zeSenderId getSenderId() const = 0;
  };

  explicit zeMessageReader(uint32_t streamId) : _streamId(streamId) {}
  zeMessageReader(const zeMessageReader&) = delete;
  zeMessageReader& operator=(const zeMessageReader&) = delete;
  virtual ~zeMessageReader() = default;

  // Takes one datagram of length bytes; true when it completed a message, which
  // getMessage then gives out until the next take.
  bool take(const char* datagram, uint32_t length, const SenderSource& sender);
  // A datagram that could not be read (empty, or larger than any packet): dropped
  // like any other stray datagram.
  void drop();
  // Forgets the message in progress without counting it (the reading was aborted).
  void abandon() { _reading = false; }
  void getMessage(char** data, uint32_t* length) { _reassembler.getData(data, length); }
  // The message got is used up: a large one's memory goes back to the system.
  void releaseMessage() { _reassembler.releaseData(); }
  // None of the stream's own datagrams came for a while (one quiet spell of the
  // receiver, a second; lastWasOwn tells them): the message buffer goes back to
  // the system, so that a stream that stopped holds none. A message being read
  // keeps it until quietSpellsToGiveUp spells in a row, whatever else came
  // meanwhile: then its sender stopped within it, its last packets lost, and no
  // header will come to end it; it is given up as lost. That is ten spells, or
  // twice the time a packet of its size takes at the slowest rate a sender
  // paces to (kSlowestRate bits a second, IP and UDP headers included), so a
  // slowly paced message still arrives.
  static constexpr uint32_t kSlowestRate = 1024;
  static constexpr uint32_t quietSpellsToGiveUp(uint32_t packetSize) {
    return std::max<uint32_t>(10, (2 * (packetSize + 28) * 8 + kSlowestRate - 1) / kSlowestRate);
  }
  void idle();
  // Whether the datagram just taken was one of the stream's own: a valid header,
  // or a packet of the message being read (a repeat included). Reading thread.
  bool lastWasOwn() const { return _lastWasOwn; }
  // Bytes held for rebuilding messages. Reading thread.
  uint32_t getMessageCapacity() const { return _reassembler.getCapacity(); }

  // When the first datagram of the message got came (milliseconds of
  // zeThroughputMeter::now): with the time it completed, how long it took to
  // arrive. Reading thread.
  uint32_t getMessageBegan() const { return _messageBegan; }

  // The largest message begun so far: its bytes on the wire (header and packets
  // of one transmission) and its datagrams. Reading thread.
  uint64_t getLargestWireLength() const { return _largestWireLength; }
  uint32_t getLargestDatagrams() const { return _largestDatagrams; }

  void setMaximumMessageLength(uint32_t bytes) { _reassembler.setMaximumLength(bytes); }
  uint32_t getMaximumMessageLength() const { return _reassembler.getMaximumLength(); }
  uint32_t getStreamId() const { return _streamId; }

  void addRejectionAddress(const zeString& address);
  void removeRejectionAddress(uint32_t i);
  void removeAllRejectionAddress();
  uint32_t getNumRejectionAddress() const;
  zeString getRejectionAddress(uint32_t i) const;

  zeString getSenderAddress() const;
  uint32_t getPacketSize() const;
  uint32_t getReceiveRate() const;
  uint32_t getMessageRate() const;
  // Whether a datagram of a message (a valid header or one of its packets)
  // came within the last `spanMs`: the stream flows, however long its
  // messages take.
  bool flowedWithin(uint32_t spanMs) const;
  uint32_t getNumReceivedMessages() const;
  uint32_t getNumReceivedPackets() const;
  uint32_t getNumLostMessages() const;
  uint32_t getNumLostPackets() const;
  // Messages that never began: their header was lost (or refused), a later header's
  // serial tells. With the lost messages, every message of the stream not delivered.
  uint32_t getNumMissedMessages() const;
  // Datagrams dropped while a message was read: neither its packets nor a valid header.
  uint32_t getNumDroppedDatagrams() const;
  void resetStatistics();

 protected:
  // The reader's clock, milliseconds (zeThroughputMeter::now); a test's own.
  virtual uint32_t clockMs() const { return zeThroughputMeter::now(); }

 private:
  bool takeHeader(const char* datagram, const SenderSource& sender);
  bool takePacket(const char* datagram, uint32_t length, const SenderSource& sender);
  void strayFlowed(const char* datagram, uint32_t length, const SenderSource& sender);
  bool delivered();
  void giveUp();

  const uint32_t _streamId;
  zeReassembler _reassembler;   // reading thread only
  bool _reading = false;             // reading thread only: a message is in progress
  bool _lastWasOwn = false;          // reading thread only
  uint32_t _quietSpells = 0;         // reading thread only: idle calls since the stream's last datagram
  zeSenderId _messageSender;         // reading thread only: where the header of the message came from
  bool _messageInStream = false;     // reading thread only: its header went on from the stream's serials
  uint32_t _readingPacketSize = 0;  // reading thread only: its packet size
  uint32_t _messageBegan = 0;       // reading thread only: when its header came
  uint64_t _largestWireLength = 0;  // reading thread only
  uint32_t _largestDatagrams = 0;   // reading thread only

  mutable std::mutex _lock;  // guards everything below
  zeHash<zeString> _rejected{101};
  bool _hasRejections = false;
  zeString _senderAddress;
  uint32_t _packetSize = 0;
  zeThroughputMeter _byteMeter;
  zeThroughputMeter _messageMeter;
  uint32_t _messagesReceived = 0;
  uint32_t _packetsReceived = 0;
  uint32_t _lostMessages = 0;
  uint32_t _lostPackets = 0;
  uint32_t _missedMessages = 0;
  zeSerialGaps _gaps;
  // A message given up whose header did not go on from the stream's serials:
  // lost once the next header shows it was the stream's.
  bool _lossHeld = false;
  uint32_t _lossHeldPackets = 0;
  uint32_t _droppedDatagrams = 0;
};
