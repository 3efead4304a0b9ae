// zeMulticastGroup: one UDP socket joined to one multicast group (numeric IPv4 or
// IPv6 text), sending and receiving whole datagrams; each direction's blocked wait
// can be aborted from another thread. When the join fails the group can fall back to
// a plain socket bound to the port that sends to the given address.
//
// Threads: one thread sends and one receives at a time; abortSend, abortReceive and
// close may come from any other thread. close wakes both waits and returns only once
// no thread is left inside send or receive, so the descriptor is never closed (and
// its number reused) under a waiting thread. open and the destructor come from the
// owner's thread while no other thread uses the group.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "zesenderid.h"
#include "zestring.h"
#include "zetimer.h"
#include "zeusecount.h"

class zeMulticastGroup {
 public:
  enum ModeEnum { modeSend = 0, modeReceive = 1, modeBoth = 2 };

  zeMulticastGroup() = default;
  zeMulticastGroup(const zeMulticastGroup&) = delete;
  zeMulticastGroup& operator=(const zeMulticastGroup&) = delete;
  virtual ~zeMulticastGroup();

  // Joins the group (or falls back to unicast when tryUnicast is set); the open
  // state afterwards. Bound to the port, but for a group that only sends
  // (modeSend, multicast): its socket has a port of its own, its datagrams'
  // source port. An abort left over from before is dropped. Loopback is always
  // on: on this platform the switch acts on the sending side, and receivers on this
  // machine must hear its senders.
  bool open(const zeString& address, uint16_t port, uint32_t timeToLive, bool loopback,
            int bufferSize, int mode, bool tryUnicast);
  // Closes everything; always true.
  bool close();

  // A datagram to send.
  struct Datagram {
    const char* data;
    int length;
  };
  // Datagrams to a system call at most.
  static constexpr int kMaxBatch = 64;

  // 1 all sent, 0 failed or not open, -1 aborted.
  int send(const char* data, int length);
  // Sends the datagrams in order, up to kMaxBatch to a system call, waiting while
  // the socket is full: how many it took. A datagram it refuses is skipped; an
  // abort or close ends the batch. A run of datagrams of one length (the last
  // may be shorter) goes to the system as one buffer that it cuts into those
  // datagrams (UDP segmentation offload): the stack is crossed once for the run,
  // and a receiver on this machine is woken once for it rather than for each of
  // its datagrams. Where the system refuses that, datagrams go one by one.
  int sendBatch(const Datagram* datagrams, int n);
  // 1 when datagrams totalling exactly size bytes arrived, 0 failed, empty or not
  // open (a datagram larger than the space left fails), -1 aborted.
  int receive(char* buffer, int size);
  // Reads exactly one datagram: 1 with its length in *length, 0 failed, empty or not
  // open (a datagram larger than size fails), -1 aborted.
  int receiveDatagram(char* buffer, int size, int* length);
  // Reads the datagrams waiting, up to n (kMaxBatch at most), waiting for the
  // first: datagram i into buffer + i * size, its length in lengths[i] (-1 for one
  // larger than size). How many, 0 failed or not open, -1 aborted.
  // getSenderAddress(i) tells where each came from. The socket takes runs of
  // datagrams of one source whole where the system offers it (UDP receive
  // offload): a run sent as one segmented buffer on this machine is queued, and
  // its reader woken, once for every receiver instead of once a datagram, and
  // this call cuts it into its datagrams again. One system call reads up to n
  // runs; datagrams beyond n stay for the next call. A group read this way once
  // is read only this way from then on (receive and receiveDatagram would take
  // a run as one datagram). With a wait of 0 or more milliseconds, kQuiet when no
  // datagram came within it.
  static constexpr int kQuiet = -2;
  int receiveBatch(char* buffer, int size, int n, int* lengths, int waitMilliseconds = -1);

  // Asks for a socket receive buffer of that many bytes; the bytes granted (the
  // system caps them at net.core.rmem_max), 0 when not open.
  int setReceiveBufferSize(int bytes);
  int getReceiveBufferSize() const;

  // Aborts the direction's next (or current) wait after that many milliseconds.
  void abortSend(int milliseconds);
  void abortReceive(int milliseconds);

  // Numeric source of the last datagram received; "" when closed, after a failed
  // receive, or when the address cannot be converted.
  zeString getSenderAddress() const;
  // Numeric source of datagram i of the last receiveBatch.
  zeString getSenderAddress(int i) const;
  // Source of datagram i of the last receiveBatch, address and port (cheap:
  // no text is made).
  zeSenderId getSenderId(int i) const;

  bool isOpen() const { return _open.load(); }
  // True when the last open took the unicast fallback.
  bool isUnicast() const { return _unicast; }

 private:
  int join(const char* address, uint16_t port, uint32_t timeToLive, int bufferSize, int mode);
  int openUnicast(const char* address, uint16_t port, uint32_t timeToLive, int bufferSize);
  // Waits until the socket is ready for events (1), the wait is aborted (0), or
  // `milliseconds` passed (-1; a negative wait never ends so).
  int waitFor(short events, zeTimer& abort, int milliseconds = -1);
  // After a read failed: 1 to read again (interrupted, or a datagram came), -1
  // when the wait was aborted, kQuiet when nothing came within the wait, 0 for
  // another error.
  int receiveAgain(int waitMilliseconds = -1);
  // One datagram into buffer: its length (0 for an empty one), -1 failed, -2 aborted.
  int readOne(char* buffer, int size);
  // How many of the leading datagrams one segmented send can carry (0 or 1: none).
  int segmentRun(const Datagram* datagrams, int n) const;
  // Sends them as one segmented buffer: how many (all), 0 refused by the system
  // (nothing sent; runs of that length, or all, go one by one from then on), -1 aborted.
  int sendSegments(const Datagram* datagrams, int n);
  // Reads up to n runs or single datagrams into _runs, waiting for the first: how
  // many, 0 failed, -1 aborted, kQuiet nothing within the wait.
  int readRuns(int n, int waitMilliseconds);
  // Fills the caller's slots from the runs read: how many datagrams.
  int takeFromRuns(char* buffer, int size, int n, int* lengths);

  std::atomic<bool> _open{false};
  int _socket = -1;
  int _closeEvent = -1;           // eventfd that close signals to wake both waits
  mutable zeUseCount _users;      // threads inside send, receive or a buffer call
  zeTimer _sendTimer;
  zeTimer _receiveTimer;
  sockaddr_storage _groupAddress{};
  sockaddr_storage _senderAddress{};
  // Receiving thread: sources of the runs (or datagrams) of the last read, and
  // which of them each datagram handed out by the last receiveBatch came from.
  sockaddr_storage _batchFrom[kMaxBatch]{};
  socklen_t _batchFromLength[kMaxBatch]{};
  int _slotFrom[kMaxBatch]{};
  // Receiving thread: whether the socket was asked to take runs whole, the
  // buffers runs (or single datagrams) are read into (made at first use), each
  // one's length (-1 cut) and datagram length, and the next datagram to hand out.
  static constexpr int kRunBytes = 65536;
  bool _coalesceAsked = false;
  std::unique_ptr<char[]> _runs[kMaxBatch];  // the first _runSlots made, kRunBytes each
  int _runSlots = 0;
  int _runLength[kMaxBatch]{};
  int _runSegment[kMaxBatch]{};
  int _runCount = 0;
  int _runNext = 0;
  int _runOffset = 0;
  socklen_t _sockAddrLen = 0;
  socklen_t _senderAddressLen = 0;
  bool _senderAddressValid = false;
  bool _unicast = false;
  int _segmentLimit = 0;  // sending thread: runs of datagrams this long or longer go one by one
};
