// zeMessageSender: sends whole messages of one kind of traffic to one group and port:
// a 64-byte MulticastMessageHeader, then the data packets as often as the
// transmission count says, paced by the rate controller in batches of up to 64
// datagrams. A batch waits for its credit before it leaves, so send returns as soon
// as the last datagram is on the wire; the transmission time it still owes delays
// the next message, while idle time before a message lets it leave at once (up to
// the burst).
//
// Threads: one thread sends; close may come from any thread: it stops the send in
// progress at once (pacing included) and returns once that thread has left send.
// interrupt, too, may come from any thread: it cuts the send in progress short
// while the sender stays open. The rate, the transmission count and the packet
// size may be set from any thread while a message is sent: the rate applies at
// once (to that message too), the count and the packet size from the next message
// on. The system buffer size and the clock's interval are only kept for their
// getters (the sending thread never reads them): their owner's lock guards them.
// The other setters are for a sender that is not sending.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "zemulticastgroup.h"
#include "zepacketizer.h"
#include "zeratecontroller.h"
#include "zestring.h"
#include "zethroughputmeter.h"
#include "zeusecount.h"

// Kinds of traffic, written into every message header.
enum MulticastStreamId : uint32_t {
  kStreamStatus = 0x1930ACBE,
  kStreamInvoke = 0x33334608,
  kStreamMediator = 0x2D170E64,
  kStreamMedia = 0x29099137,
  kStreamAny = 0,  // receivers only
};

class zeMessageSender {
 public:
  explicit zeMessageSender(uint32_t streamId);
  zeMessageSender(const zeMessageSender&) = delete;
  zeMessageSender& operator=(const zeMessageSender&) = delete;
  // Closes first, so a send in progress has left before anything is freed.
  virtual ~zeMessageSender();

  void setAddress(const zeString& address) { _address = address; }
  const zeString& getAddress() const { return _address; }
  void setPort(uint16_t port) { _port = port; }
  uint16_t getPort() const { return _port; }
  void setTimeToLive(uint32_t ttl) { _timeToLive = ttl; }
  uint32_t getTimeToLive() const { return _timeToLive; }

  bool isOpen() const { return _open.load(); }
  // False at once when open; else opens the group for sending and resets statistics.
  bool open();
  // False when not open; else stops a send in progress and closes.
  bool close();
  // True when the group took the unicast fallback.
  bool isUnicast() const { return _group.isUnicast(); }
  // Cuts the send in progress short (its pacing included), and every later one,
  // until resume: receivers drop what arrived of the message as a lost one.
  void interrupt();
  void resume();

  void setTransmissionCount(uint32_t n) { _transmissionCount = n == 0 ? 1 : n; }
  uint32_t getTransmissionCount() const { return _transmissionCount.load(); }
  void setMaximumTransmissionRate(uint32_t bitsPerSecond) { _rate.setMaximumRate(bitsPerSecond); }
  uint32_t getMaximumTransmissionRate() const { return _rate.getMaximumRate(); }
  // The most idle time saved up as credit (microseconds at the maximum rate).
  void setMaximumBurst(uint32_t microseconds) { _rate.setMaximumBurst(microseconds); }
  uint32_t getMaximumBurst() const { return _rate.getMaximumBurst(); }
  void setSystemBufferSize(uint32_t bytes) { _rate.setSystemBufferSize(bytes); }
  uint32_t getSystemBufferSize() const { return _rate.getSystemBufferSize(); }
  void setClockMinimumInterval(float seconds) { _rate.setClockMinimumInterval(seconds); }
  double getClockMinimumInterval() const { return _rate.getClockMinimumInterval(); }
  // Measures anew on this thread (about 100 ms); a new sender reports the process's
  // one measurement, made off the thread that built the first sender.
  void calibrateClock() { _rate.calibrate(); }
  // Clamped to 128..8192.
  void setPacketSize(uint32_t size);
  // Frees the packets of the last message (a stream that stops holds none);
  // for a sender that is not sending.
  void releasePackets() { _packetizer.freeBuffers(); }
  // Bytes held for packets; for a sender that is not sending.
  size_t getPacketBytes() const { return _packetizer.getCapacity(); }
  uint32_t getPacketSize() const { return _packetSize.load(); }

  void resetStatistics();
  uint32_t getTransmissionRate() const;  // bit/s on the wire
  uint32_t getMessageRate() const;
  uint32_t getNumSentMessages() const { return _messagesSent.load(); }
  uint32_t getNumSentPackets() const { return _packetsSent.load(); }

  // Sends one message. False when not open or when the socket refused every
  // datagram of it (a close from another thread ends it early).
  bool send(const char* data, uint32_t length);
  // send in two steps, for a caller that waits for the message to be on the wire
  // and not for its repeats: the header and the first transmission (false, and
  // nothing sent, when not open); then, before the next message, the repeats the
  // transmission count asks for, with send's result. One thread at a time.
  bool sendFirst(const char* data, uint32_t length);
  bool sendRepeats();

 private:
  // Datagrams a batch holds at most, and the credit a batch waits for.
  static constexpr uint32_t kBatch = zeMulticastGroup::kMaxBatch;
  static constexpr int64_t kBatchNanoseconds = 1'000'000;
  // The message between sendFirst and sendRepeats (sending thread).
  struct Pending {
    bool active = false;
    uint32_t packetSize = 0;
    uint32_t numPackets = 0;
    uint32_t count = 1;     // transmissions
    uint32_t sent = 0;      // packet datagrams sent
    uint32_t accepted = 0;  // datagrams the socket took, the header included
  };
  // Transmission t (1 to the count) of the pending message's packets.
  void transmit(uint32_t t);
  // Open and not interrupted: the send in progress goes on.
  bool goingOn() const { return _open.load() && !_interrupted.load(); }

  zeMulticastGroup _group;
  zeString _address = "234.5.6.7";
  uint16_t _port = 8000;
  uint32_t _timeToLive = 1;
  bool _tryUnicast = true;
  std::atomic<bool> _open{false};
  std::atomic<bool> _interrupted{false};
  zeUseCount _sending;  // threads inside send
  std::atomic<uint32_t> _transmissionCount{1};
  zeRateController _rate;
  mutable std::mutex _statsLock;  // guards both meters
  zeThroughputMeter _byteMeter;
  zeThroughputMeter _messageMeter;
  std::atomic<uint32_t> _messagesSent{0};
  std::atomic<uint32_t> _packetsSent{0};
  const uint32_t _streamId;
  zePacketizer _packetizer;           // sending thread
  std::atomic<uint32_t> _packetSize;  // the packetizer takes it at the next message
  Pending _pending;
};
