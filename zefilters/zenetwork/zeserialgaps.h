// zeSerialGaps: counts the messages of a stream that never began, from the gaps in
// the serials of the message headers a reader took. A message whose header was
// lost is seen nowhere else: its packets arrive as strays, or not at all.
//
// Serials count up by one per message from each sender (wrapping after
// 0xFFFFFFFF), so a serial that moves on by d after the newest one taken leaves
// d - 1 messages missing. What is not a loss:
// - the same serial again (a repeated header), or an older one (a header that
//   came late: a message counted missing within the last kWindow serials is
//   taken back);
// - another sender or another stream (a receiver of every stream, a new sender
//   on the port): counting starts anew from its serial;
// - a step back of kWindow or more (the sender started again, from 1), or a step
//   forward past kMaxGap missing messages (no real loss runs so long; a forged
//   serial): counting starts anew too.
//
// Threads: none of its own; the owner serialises calls.
#pragma once

#include <cstdint>

#include "zestring.h"

class zeSerialGaps {
 public:
  // Older serials than this behind the newest are no late arrivals but a restart.
  static constexpr uint32_t kWindow = 64;
  // The most messages one gap may count missing (ten minutes of 100 a second fit).
  static constexpr uint32_t kMaxGap = 1u << 16;

  // Notes the header of a message; answers how the count of missing messages
  // changes: + the messages skipped, -1 for a late one counted missing before, 0 else.
  int32_t note(const zeString& sender, uint32_t streamId, uint32_t serial);
  // Forgets every sender: the next header starts counting.
  void reset() { _started = false; }

 private:
  void startFrom(const zeString& sender, uint32_t streamId, uint32_t serial);

  bool _started = false;
  zeString _sender;
  uint32_t _streamId = 0;
  uint32_t _newest = 0;
  // Bit k set: serial _newest - k was counted missing and has not come since (k < kWindow).
  uint64_t _missing = 0;
};
