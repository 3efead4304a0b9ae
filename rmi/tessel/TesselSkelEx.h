// The multi-stream receiver's skeleton: TesselSkel plus the two one-way
// pseudo-operations by which a remote control moves this skeleton's channel.
// Remote callers only request additions and removals: "addMediaReceiver" and
// "removeMediaReceiver" are carried out as "_requestAddMediaReceiver" and
// "_requestRemoveMediaReceiver" (same arguments, same reply), so only the
// engine's host changes the list of streams.
#pragma once

#include "TesselSkel.h"

class TESSELLINK_API TesselSkelEx : public TesselSkel {
  KO_CLASS_INFO(TesselSkelEx, TesselSkel)

 public:
  explicit TesselSkelEx(TesselIf* engine);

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
};
