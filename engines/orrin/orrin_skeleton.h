// The engine's skeleton: OrrinSkel that marks the operations it carries out
// as remote calls (so that the engine applies the stricter rules for
// outside callers: only multicast groups, no property pages), and keeps
// its channel's moves and its destruction apart from a call in flight.
#pragma once

#include <mutex>

#include "OrrinSkel.h"
#include "orrin_types.h"

class ORRIN_API OrrinEngineSkel : public OrrinSkel {
 public:
  explicit OrrinEngineSkel(OrrinIf* engine) : OrrinSkel(engine) {}

  // True on a thread while it carries out a remote call.
  static bool inRemoteCall();

  // Moves the channel to a group or time to live (as a remote move does),
  // after the call in flight, if any, has finished.
  void followAddress(const koString& address);
  void followTimeToLive(unsigned long timeToLive);

 protected:
  // Waits for the call in flight, then stops the channel and its thread.
  ~OrrinEngineSkel() override;
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override;

 private:
  std::mutex _callLock;  // held while a call runs and while the channel moves or goes
  bool _closing = false;  // guarded by _callLock: no call runs any more
};
