// zeSerialGaps: counts the messages of a stream that never began, from the gaps in
// the serials of the message headers a reader took. A message whose header was
// lost is seen nowhere else: its packets arrive as strays, or not at all.
//
// Serials count up by one per message from each sender (wrapping after
// 0xFFFFFFFF); a sender is its address and port, with the stream id. The
// stream's newest serial moves on with each header that goes on from it. A
// header that does not (a gap of lost headers, a sender that started again, a
// new sender on the port, or a stray or forged header) is held: it counts only
// once the next header of its sender goes on from it, within kMaxGap + 1.
// Then a gap counts the messages skipped, and a restart or a new sender starts
// the count anew. A held header that the stream does not confirm counts
// nothing, so a forged header moves no figure, and two senders on one port
// count none of each other's serials missing. No stream of the system sends
// more than kMostPerSecond messages a second: a gap counts at most as many as
// that allows in the time since the header before it (one at least), so a run
// of forged headers that go on from one another counts a message or two each.
// What else is not a loss:
// - the same serial again (a repeated header), or an older one within kWindow
//   (a header that came late: a message counted missing within the last
//   kWindow serials is taken back);
// - a gap past kMaxGap missing messages (no real loss runs so long).
// A gap is therefore counted one header late, and not at all when the stream
// stops right after it.
//
// Threads: none of its own; the owner serialises calls.
#pragma once

#include <cstdint>

#include "zesenderid.h"

class zeSerialGaps {
 public:
  // Older serials than this behind the newest are no late arrivals.
  static constexpr uint32_t kWindow = 64;
  // The most messages one gap may count missing (ten minutes of 100 a second fit).
  static constexpr uint32_t kMaxGap = 1u << 16;
  // More than any stream of the system sends (its pictures and sound blocks come
  // a few hundred a second at most).
  static constexpr uint32_t kMostPerSecond = 1000;

  struct Noted {
    int32_t missing = 0;        // + the messages skipped, -1 for a late one counted missing before
    bool inStream = false;      // the header is one of the stream's as counted so far
    bool heldConfirmed = false;  // the header held before it is now one of the stream's
  };
  // Notes the header of a message, come at nowMs (milliseconds of a monotonic clock).
  Noted note(const zeSenderId& sender, uint32_t streamId, uint32_t serial, uint32_t nowMs);
  // Forgets every sender: the next header starts counting.
  void reset() {
    _started = false;
    _holding = false;
  }

 private:
  struct Origin {
    zeSenderId sender;
    uint32_t streamId = 0;
    bool operator==(const Origin&) const = default;
  };
  void startFrom(const Origin& origin, uint32_t serial, uint32_t nowMs);
  // Moves the newest on to `serial`, 1 .. kMaxGap + 1 ahead, at nowMs: the
  // messages skipped, as many as the time since the newest allows.
  uint32_t advance(uint32_t serial, uint32_t nowMs);

  bool _started = false;
  Origin _origin;
  uint32_t _newest = 0;
  uint32_t _newestMs = 0;  // when the stream reached the newest
  // Bit k set: serial _newest - k was counted missing and has not come since (k < kWindow).
  uint64_t _missing = 0;
  // The header held until the next one tells whether the stream goes on from it.
  bool _holding = false;
  Origin _heldOrigin;
  uint32_t _held = 0;
};
