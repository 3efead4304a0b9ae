// zeSendQueue: hands whole messages to a thread of its own that sends them through
// a zeMessageSender, so that the posting thread goes on while the sender paces.
// The hand-off is bounded: a fixed number of slots, each a byte stream the posting
// thread writes its message into; when every slot is taken, the posting thread waits
// for one (nothing is dropped), and the statistics count that wait.
//
// In the first-copy mode, made for a caller that waits for its message to be on the
// wire anyway (a remote call), the posting thread sends the header and the first
// transmission itself when nothing is queued ahead, and leaves only the repeats to
// the queue's thread: no thread hop before the message is out.
//
// Threads: one posting thread at a time calls awaitSlot, begin, post and waitOnWire;
// flush, cancel and the statistics may come from any thread. The queue's thread is
// the only one that sends. The sender's rate, transmission count and packet size
// may change at any time (zemessagesender.h); its other setters and open are for a
// sender that is not sending: its owner flushes or cancels the queue first. To cut
// a long send short, the owner cancels (the sender stays open) or closes the sender
// (from any thread); what is queued behind it then fails at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "zeoutputbytestream.h"
#include "zethread.h"

class zeMessageSender;

class zeSendQueue {
 public:
  enum class Mode { HandOff, FirstCopyInline };

  // Starts the thread. At least one slot; with two, one message is written while the
  // one before it is sent. Without a thread (it could not start) post sends at once.
  explicit zeSendQueue(zeMessageSender& sender, uint32_t slots = 2, Mode mode = Mode::HandOff);
  zeSendQueue(const zeSendQueue&) = delete;
  zeSendQueue& operator=(const zeSendQueue&) = delete;
  // Cancels what is queued and being sent, and ends the thread.
  ~zeSendQueue();

  // Waits while every slot is taken: begin then takes a slot at once. For a posting
  // thread that must not hold its own lock meanwhile (the message ahead may take
  // long to be paced out). Posting thread.
  void awaitSlot();
  // The next slot's byte stream, emptied, for the next message; waits while every
  // slot is taken. Posting thread, until post.
  zeOutputByteStream& begin();
  // Queues the message written since begin; its ticket (counting from 1).
  uint64_t post();
  // begin, a copy of the bytes, post.
  uint64_t post(const char* data, uint32_t length);

  // Waits until the message's first transmission is on the wire (or its send ended
  // without it: the sender was closed).
  void waitOnWire(uint64_t ticket);
  // Waits until every message posted so far has been sent.
  void flush();
  // Cuts the message being sent short (receivers drop what arrived of it as a lost
  // one), drops every message posted so far that has not begun, and returns once
  // none is left. Messages posted afterwards go out as usual. Not from a Turn.
  void cancel();

  // What a message holds from its first copy to its last repeat, for senders that
  // share a destination and must not mix their datagrams there: taken before the
  // first copy leaves (on the thread that sends it), given back after the repeats
  // (on the queue's thread, or the posting thread when there are none).
  class Turn {
   public:
    virtual ~Turn() = default;
    virtual void take() = 0;
    virtual void give() = 0;
  };
  // Null for none (the default). While the queue is idle (after flush).
  void setTurn(Turn* turn) { _turn = turn; }

  // Frees what the slots hold (a stream that stops holds no message). While
  // idle (after flush or cancel), on the posting thread.
  void releaseSlots();
  // Bytes the slots hold. While idle.
  size_t getHeldBytes() const;

  // Posts that waited for a free slot, and for how long in all, since the last reset.
  uint32_t getNumWaits() const;
  uint64_t getWaitMicroseconds() const;
  void resetStatistics();

 private:
  // awaitSlot with _lock held.
  void awaitSlot(std::unique_lock<std::mutex>& lock);
  static unsigned long threadProc(void* self);
  void run();
  // The first transmission of that ticket's message (on the wire once it returns);
  // the posting thread, sending it itself, may leave the repeats to the thread.
  void sendFirst(uint64_t ticket, bool leaveRepeats);
  // Its repeats; then its slot is free again.
  void sendRepeats(uint64_t ticket);

  zeMessageSender& _sender;
  std::vector<std::unique_ptr<zeOutputByteStream>> _slots;  // ticket t in slot t % size
  const Mode _mode;
  Turn* _turn = nullptr;  // changed only while idle

  mutable std::mutex _lock;  // guards everything below
  std::condition_variable _work;      // the thread waits for something to send
  std::condition_variable _progress;  // posters and flushers wait for sends to end
  uint64_t _posted = 0;  // last ticket posted
  uint64_t _onWire = 0;  // last ticket whose first transmission is on the wire
  uint64_t _sent = 0;    // last ticket sent; its slot is free again
  bool _posterSending = false;  // the posting thread sends a first transmission
  bool _repeatsDue = false;     // ticket _sent + 1 is on the wire; its repeats are the thread's
  uint64_t _cancelled = 0;  // last ticket cancelled: not sent, or cut short
  bool _skipped = false;    // ticket _sent + 1 was cancelled before its first transmission
  bool _stop = false;
  uint32_t _waits = 0;
  uint64_t _waitMicroseconds = 0;

  std::unique_ptr<zeThread> _thread;  // started last, once everything above is ready
  bool _threaded = false;             // the thread runs; set once by the constructor
};
