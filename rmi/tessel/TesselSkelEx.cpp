/*
 * Wraps TesselSkel so that each remote request runs inside a caller scope and under its served
 * name. It then handles the two property pseudo-operations by moving the skeleton's own channel.
 * The caller scope brackets the base's work, and the getters and setters act on the skeleton's
 * remote object.
 */
#include "TesselSkelEx.h"

#include "rmilink/rmi_codec.h"

namespace {

// What a remote call of `name` carries out.
const char* servedName(const koString& name) {
  if (name == "addMediaReceiver") return "_requestAddMediaReceiver";
  if (name == "removeMediaReceiver") return "_requestRemoveMediaReceiver";
  return name.c_str();
}

// Tells the engine whose request the channel thread carries out.
class CallerScope {
 public:
  CallerScope(TesselCallers* callers, uint32_t caller) : _callers(callers) {
    if (_callers != nullptr) _callers->callerBegins(caller);
  }
  ~CallerScope() {
    if (_callers != nullptr) _callers->callerEnds();
  }
  CallerScope(const CallerScope&) = delete;
  CallerScope& operator=(const CallerScope&) = delete;

 private:
  TesselCallers* const _callers;
};

}  // namespace

TesselSkelEx::TesselSkelEx(TesselIf* engine, TesselCallers* callers) : TesselSkel(engine), _callers(callers) {}

TesselSkelEx::~TesselSkelEx() = default;

void TesselSkelEx::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  // The scope is built before the base runs and destroyed after the property handling, so
  // callerEnds also runs when the base throws.
  const CallerScope scope(_callers, _remoteObject->getRequestCaller());
  TesselSkel::invoke(servedName(name), in, out);
  // The base still sees these names first; only afterwards is their value taken from `in` and
  // applied.
  if (name == "_property_Address") {
    koString address;
    rmilink::take(in, address);
    setAddress(address);
  } else if (name == "_property_TimeToLive") {
    unsigned long timeToLive = 0;
    rmilink::take(in, timeToLive);
    setTimeToLive(timeToLive);
  }
}

koString TesselSkelEx::getAddress() const { return _remoteObject->getAddress(); }

unsigned long TesselSkelEx::getTimeToLive() const { return _remoteObject->getTimeToLive(); }

void TesselSkelEx::setAddress(const koString& address) { rmilink::followAddress(*_remoteObject, address); }

void TesselSkelEx::setTimeToLive(unsigned long timeToLive) { rmilink::followTimeToLive(*_remoteObject, timeToLive); }
