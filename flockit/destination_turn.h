// One message at a time to each destination from this process: the ends of
// remote invocation that send to the same group and port take turns, from a
// message's first copy to its last repeat, so that the repeats of one never
// fall into another's message at the receiver (which would lose it). The turns
// are process-wide state and live here, in the shared library.
#pragma once

#include <string>

#include "zesendqueue.h"

class DestinationTurn : public zeSendQueue::Turn {
 public:
  // The group address text and port messages go to; set while no message holds
  // the turn (the queue is idle).
  void setDestination(const std::string& address, unsigned short port);

  // Waits until no other sender of this process holds the destination.
  void take() override;
  void give() override;

 private:
  std::string _key;
};
