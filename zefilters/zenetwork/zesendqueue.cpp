/*
 * Messages move by ticket through a ring of slots. post numbers each message, and its first
 * transmission and then its repeats are sent by the queue's thread, or by the posting thread when
 * there is no thread or, in the first-copy mode, when nothing is ahead. Every wait hangs on three
 * counters under _lock: _posted, _onWire and _sent. sendFirst must run before sendRepeats for the
 * same ticket, because it sets _skipped, which tells sendRepeats to send nothing and leave the
 * Turn alone.
 */
#include "zesendqueue.h"

#include <algorithm>
#include <chrono>

#include "zemessagesender.h"

zeSendQueue::zeSendQueue(zeMessageSender& sender, uint32_t slots, Mode mode) : _sender(sender), _mode(mode) {
  // Keeps at least one slot, so the ticket modulo in begin and sendFirst never divides by zero.
  _slots.resize(std::max<uint32_t>(slots, 1));
  for (auto& slot : _slots) slot = std::make_unique<zeOutputByteStream>();
  // Started only after the slots exist, since the thread reads them; if it does not start,
  // _threaded stays false and post sends every message itself.
  _thread = std::make_unique<zeThread>(&zeSendQueue::threadProc, this);
  _threaded = _thread->isValid();
}

zeSendQueue::~zeSendQueue() {
  // Cancelling first cuts the thread's work short; run then returns once _stop is set and _posted
  // equals _sent.
  cancel();
  {
    std::lock_guard<std::mutex> lock(_lock);
    _stop = true;
  }
  _work.notify_all();
  _thread.reset();  // waits for the thread
}

void zeSendQueue::awaitSlot() {
  std::unique_lock<std::mutex> lock(_lock);
  awaitSlot(lock);
}

void zeSendQueue::awaitSlot(std::unique_lock<std::mutex>& lock) {
  // Ticket next uses slot next % size and may start once next - _sent is at most the slot count:
  // with 2 slots and _sent = 3, ticket 6 waits until ticket 4 is fully sent.
  const uint64_t next = _posted + 1;
  const auto free = [&] { return next - _sent <= _slots.size(); };
  if (free()) return;
  const auto start = std::chrono::steady_clock::now();
  _progress.wait(lock, free);
  // Counted only when a wait actually happened, not when a slot was free at once.
  ++_waits;
  _waitMicroseconds += static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

zeOutputByteStream& zeSendQueue::begin() {
  std::unique_lock<std::mutex> lock(_lock);
  awaitSlot(lock);
  zeOutputByteStream& slot = *_slots[(_posted + 1) % _slots.size()];
  slot.reset();
  return slot;
}

uint64_t zeSendQueue::post() {
  uint64_t ticket = 0;
  bool here = false;  // this thread sends the first transmission
  {
    std::lock_guard<std::mutex> lock(_lock);
    ticket = ++_posted;
    // Nothing ahead of it, not even the repeats of the message before.
    here = !_threaded || (_mode == Mode::FirstCopyInline && _sent + 1 == ticket);
    // Keeps run from taking this ticket while the posting thread sends it.
    _posterSending = here;
  }
  if (!here) {
    _work.notify_all();
    return ticket;
  }
  // Without repeats only the statistics are left: no need to wake the thread.
  const bool repeatsHere = !_threaded || _sender.getTransmissionCount() == 1;
  sendFirst(ticket, !repeatsHere);
  if (repeatsHere) sendRepeats(ticket);
  return ticket;
}

uint64_t zeSendQueue::post(const char* data, uint32_t length) {
  begin().write(data, length);
  return post();
}

void zeSendQueue::waitOnWire(uint64_t ticket) {
  std::unique_lock<std::mutex> lock(_lock);
  _progress.wait(lock, [&] { return _onWire >= ticket; });
}

void zeSendQueue::flush() {
  std::unique_lock<std::mutex> lock(_lock);
  _progress.wait(lock, [&] { return _sent == _posted; });
}

// The sender is interrupted under the lock that orders tickets, so every message
// that begins afterwards sees the cut-off and resumes the sender itself.
void zeSendQueue::cancel() {
  std::unique_lock<std::mutex> lock(_lock);
  // With nothing outstanding, returns without interrupting the sender.
  if (_sent == _posted) return;
  _cancelled = _posted;
  _sender.interrupt();
  _progress.wait(lock, [&] { return _sent >= _cancelled; });
}

void zeSendQueue::releaseSlots() {
  std::lock_guard<std::mutex> lock(_lock);
  for (auto& slot : _slots) slot->release();
}

size_t zeSendQueue::getHeldBytes() const {
  std::lock_guard<std::mutex> lock(_lock);
  size_t bytes = 0;
  for (const auto& slot : _slots) bytes += slot->getCapacity();
  return bytes;
}

uint32_t zeSendQueue::getNumWaits() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _waits;
}

uint64_t zeSendQueue::getWaitMicroseconds() const {
  std::lock_guard<std::mutex> lock(_lock);
  return _waitMicroseconds;
}

void zeSendQueue::resetStatistics() {
  std::lock_guard<std::mutex> lock(_lock);
  _waits = 0;
  _waitMicroseconds = 0;
}

unsigned long zeSendQueue::threadProc(void* self) {
  static_cast<zeSendQueue*>(self)->run();
  return 0;
}

void zeSendQueue::run() {
  for (;;) {
    uint64_t ticket = 0;
    bool repeatsOnly = false;
    {
      std::unique_lock<std::mutex> lock(_lock);
      // Wakes for repeats handed over by the poster, for a ticket no poster is sending, or to
      // stop.
      _work.wait(lock, [&] { return _repeatsDue || (_posted > _sent && !_posterSending) || _stop; });
      repeatsOnly = _repeatsDue;
      if (!repeatsOnly && _posted == _sent) return;  // stopped with nothing left
      // The oldest unsent ticket; with repeatsOnly it is the one the posting thread already put on
      // the wire.
      ticket = _sent + 1;
    }
    if (!repeatsOnly) sendFirst(ticket, false);
    sendRepeats(ticket);
  }
}

void zeSendQueue::sendFirst(uint64_t ticket, bool leaveRepeats) {
  bool skip = false;
  {
    std::lock_guard<std::mutex> lock(_lock);
    // A cancelled ticket still moves _onWire and _sent on, so waiters and cancel return.
    skip = _skipped = ticket <= _cancelled;
    // Resumed under the lock that cancel interrupts under, so a ticket past the cut-off is never
    // sent with the sender still interrupted.
    if (!skip) _sender.resume();
  }
  if (!skip) {
    const char* data = nullptr;
    uint32_t length = 0;
    _slots[ticket % _slots.size()]->getBuffer(&data, &length);
    if (_turn != nullptr) _turn->take();
    _sender.sendFirst(data, length);
  }
  {
    std::lock_guard<std::mutex> lock(_lock);
    // Set even for a skipped ticket, so waitOnWire on a cancelled ticket returns.
    _onWire = ticket;
    if (leaveRepeats) {
      _posterSending = false;
      _repeatsDue = true;
    }
  }
  _progress.notify_all();
  if (leaveRepeats) _work.notify_all();
}

void zeSendQueue::sendRepeats(uint64_t ticket) {
  bool skipped = false;
  {
    std::lock_guard<std::mutex> lock(_lock);
    skipped = _skipped;
  }
  if (!skipped) {
    _sender.sendRepeats();
    // Given back only when sendFirst took it, which a skipped ticket did not.
    if (_turn != nullptr) _turn->give();
  }
  bool more = false;
  {
    std::lock_guard<std::mutex> lock(_lock);
    // Frees this ticket's slot for awaitSlot and satisfies flush and cancel.
    _sent = ticket;
    _posterSending = false;
    _repeatsDue = false;
    more = _posted > _sent;
  }
  _progress.notify_all();
  if (more) _work.notify_all();  // the thread may have seen the poster still sending
}
