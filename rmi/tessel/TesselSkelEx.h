// The multi-stream receiver's skeleton: TesselSkel plus the two one-way
// pseudo-operations by which a remote control moves this skeleton's channel.
#pragma once

#include "TesselSkel.h"

class TESSELLINK_API TesselSkelEx : public TesselSkel {
  KO_CLASS_INFO(TesselSkelEx, TesselSkel)

 public:
  explicit TesselSkelEx(TesselIf* engine);

 protected:
  ~TesselSkelEx() override;
  // The engine's operations through the base, then "_property_Address" (a
  // string) and "_property_TimeToLive" (4 bytes). Neither is answered; a value
  // that is no multicast group or no time to live from 1 to 255 changes nothing.
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override;
};
