// zeMessageReceiver: receives the messages zeMessageSenders send to one group and
// port, and gives each out either to a caller of receive (direct mode) or to a
// callback on a thread of its own (callback mode, chosen by setReceiveProc before open).
//
// Threads: in direct mode one thread calls receive; in callback mode only the
// receiver's thread reads and calls the procedure. close may come from any thread
// (not from the procedure): it wakes a blocked receive, waits until that thread has
// left receive and the receiver's own thread has ended, then closes the socket. The
// rejection list and the statistics may be used from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "zemessagereader.h"
#include "zemulticastgroup.h"
#include "zestring.h"
#include "zethread.h"
#include "zeusecount.h"

// Called once per complete message on the receiver's thread; data is valid only
// during the call.
using zeReceiveProc = void (*)(char* data, uint32_t length, void* user);
// Called on the receiver's thread for every kQuietMilliseconds in which none
// of the stream's own datagrams came (zeMessageReader::lastWasOwn): junk and
// other senders' packets do not hold it back.
using zeQuietProc = void (*)(void* user);

class zeMessageReceiver {
 public:
  explicit zeMessageReceiver(uint32_t streamId);
  zeMessageReceiver(const zeMessageReceiver&) = delete;
  zeMessageReceiver& operator=(const zeMessageReceiver&) = delete;
  virtual ~zeMessageReceiver();

  void setAddress(const zeString& address) { _address = address; }
  const zeString& getAddress() const { return _address; }
  void setPort(uint16_t port) { _port = port; }
  uint16_t getPort() const { return _port; }
  void setTimeToLive(uint32_t ttl) { _timeToLive = ttl; }
  uint32_t getTimeToLive() const { return _timeToLive; }
  void setTryUnicast(bool on) { _tryUnicast = on; }
  bool getTryUnicast() const { return _tryUnicast; }
  void setReceiveProc(zeReceiveProc proc, void* user) {
    _proc = proc;
    _user = user;
  }
  // A stream none of whose own datagrams came for this long gives its message
  // buffer back (unless a message is on its way), and then again each time
  // this passes.
  static constexpr int kQuietMilliseconds = 1000;
  // Callback mode: also tells the owner (null for none); takes effect at the next open.
  void setQuietProc(zeQuietProc proc) { _quietProc = proc; }
  // Longest message accepted (default 64 MiB); longer ones are skipped unread.
  // May change while the receiver reads: from the next message header on.
  void setMaximumMessageLength(uint32_t bytes) { _reader.setMaximumMessageLength(bytes); }
  uint32_t getMaximumMessageLength() const { return _reader.getMaximumMessageLength(); }

  // The socket's receive buffer in bytes, 0 when closed. It is asked to hold two of
  // the largest messages seen (at least the system's default of 212,992 bytes) and
  // grows when a larger message begins; where the system allows less, the receiver
  // says so once on stderr.
  int getReceiveBufferSize() const { return _group.getReceiveBufferSize(); }

  bool isOpen() const { return _open.load(); }
  // True when the group took the unicast fallback.
  bool isUnicast() const { return _group.isUnicast(); }
  // False at once when open. Opens the group and, in callback mode, starts the thread
  // (a thread that cannot start is reported and leaves the receiver closed).
  bool open();
  bool close();

  // Direct mode: blocks until a message arrives (true; data valid until the next
  // call), or the receiver is closed or aborted (false). False at once in callback
  // mode or when closed.
  bool receive(char** data, uint32_t* length);

  void addRejectionAddress(const zeString& address) { _reader.addRejectionAddress(address); }
  void removeRejectionAddress(uint32_t i) { _reader.removeRejectionAddress(i); }
  void removeAllRejectionAddress() { _reader.removeAllRejectionAddress(); }
  uint32_t getNumRejectionAddress() const { return _reader.getNumRejectionAddress(); }
  zeString getRejectionAddress(uint32_t i) const { return _reader.getRejectionAddress(i); }

  zeString getSenderAddress() const { return _reader.getSenderAddress(); }
  uint32_t getPacketSize() const { return _reader.getPacketSize(); }
  uint32_t getReceiveRate() const { return _reader.getReceiveRate(); }
  uint32_t getMessageRate() const { return _reader.getMessageRate(); }
  bool flowedWithin(uint32_t spanMs) const { return _reader.flowedWithin(spanMs); }
  // When the first datagram of the message being given out came
  // (zeThroughputMeter::now); for the receive procedure, during its call.
  uint32_t getMessageBegan() const { return _reader.getMessageBegan(); }
  uint32_t getNumReceivedMessages() const { return _reader.getNumReceivedMessages(); }
  uint32_t getNumReceivedPackets() const { return _reader.getNumReceivedPackets(); }
  uint32_t getNumLostMessages() const { return _reader.getNumLostMessages(); }
  uint32_t getNumLostPackets() const { return _reader.getNumLostPackets(); }
  uint32_t getNumMissedMessages() const { return _reader.getNumMissedMessages(); }
  uint32_t getNumDroppedDatagrams() const { return _reader.getNumDroppedDatagrams(); }
  void resetStatistics() { _reader.resetStatistics(); }
  // Bytes held for rebuilding messages: for the receive procedure or the
  // quiet procedure during its call, or once closed.
  uint32_t getMessageCapacity() const { return _reader.getMessageCapacity(); }

 private:
  class BatchSender;
  static unsigned long callbackLoop(void* self);
  // Reads until a message completes (true) or the reading ends (false).
  bool readMessage(const std::atomic<bool>& goOn);
  // Asks for a receive buffer that holds two of the largest messages seen.
  void sizeReceiveBuffer();

  zeMulticastGroup _group;
  zeString _address = "234.5.6.7";
  uint16_t _port = 8000;
  uint32_t _timeToLive = 1;
  bool _tryUnicast = true;
  std::atomic<bool> _open{false};
  zeUseCount _receiving;  // threads inside receive
  std::unique_ptr<zeThread> _thread;
  std::atomic<bool> _run{false};
  zeReceiveProc _proc = nullptr;
  zeQuietProc _quietProc = nullptr;
  void* _user = nullptr;
  // Datagrams read at once, each in a slot of the largest packet size.
  static constexpr int kBatch = 16;

  zeMessageReader _reader;
  std::unique_ptr<char[]> _batch;  // reading thread: the datagrams as read
  int _lengths[kBatch] = {};
  int _batchCount = 0;  // datagrams in the batch
  int _batchNext = 0;   // the next one to take
  uint32_t _ownSince = 0;    // reading thread: when the quiet spell began (zeThroughputMeter::now)
  bool _ownInBatch = false;  // reading thread: one of the stream's own datagrams was taken from the batch
  uint64_t _bufferFor = 0;  // reading thread: the largest message the buffer was sized for
  bool _capReported = false;  // reading thread: the system's cap was reported since open
};
