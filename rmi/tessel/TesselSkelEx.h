// The multi-stream receiver's skeleton: TesselSkel plus the two one-way
// pseudo-operations by which a remote control moves this skeleton's channel.
// Remote callers only request additions and removals: "addMediaReceiver" and
// "removeMediaReceiver" are carried out as "_requestAddMediaReceiver" and
// "_requestRemoveMediaReceiver" (same arguments, same reply), so only the
// engine's host changes the list of streams.
//
// The engine may be told which remote control each request comes from (the
// caller identity every request carries), so that it can tell a control's
// own calls in a row from others': see TesselCallers.
#pragma once

#include <cstdint>

#include "TesselSkel.h"

// Told, on the skeleton's channel thread, of each request's caller around
// its work: callerBegins before the operation is carried out, callerEnds
// after, also when it threw.
class TesselCallers {
 public:
  virtual void callerBegins(uint32_t caller) = 0;
  virtual void callerEnds() = 0;

 protected:
  ~TesselCallers() = default;
};

class TESSELLINK_API TesselSkelEx : public TesselSkel {
  KO_CLASS_INFO(TesselSkelEx, TesselSkel)

 public:
  // `callers` (may be null) must outlive every request, as the engine does.
  explicit TesselSkelEx(TesselIf* engine, TesselCallers* callers = nullptr);

  // The channel's group and time to live. The setters move the channel
  // (closed, changed, reopened when open) and, as the pseudo-operations,
  // ignore an address that is no multicast group and a time to live outside
  // 1 to 255.
  koString getAddress() const;
  unsigned long getTimeToLive() const;
  void setAddress(const koString& address);
  void setTimeToLive(unsigned long timeToLive);

 protected:
  ~TesselSkelEx() override;
  // The engine's operations through the base, then "_property_Address" (a
  // string) and "_property_TimeToLive" (4 bytes). Neither is answered; a value
  // that is no multicast group or no time to live from 1 to 255 changes nothing.
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override;

 private:
  TesselCallers* const _callers;
};
