#include "TesselSkelEx.h"

#include "rmilink/rmi_codec.h"

TesselSkelEx::TesselSkelEx(TesselIf* engine) : TesselSkel(engine) {}

TesselSkelEx::~TesselSkelEx() = default;

void TesselSkelEx::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  TesselSkel::invoke(name, in, out);
  if (name == "_property_Address") {
    koString address;
    rmilink::take(in, address);
    rmilink::followAddress(*_remoteObject, address);
  } else if (name == "_property_TimeToLive") {
    unsigned long timeToLive = 0;
    rmilink::take(in, timeToLive);
    rmilink::followTimeToLive(*_remoteObject, timeToLive);
  }
}
