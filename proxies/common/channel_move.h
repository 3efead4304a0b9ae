// Moving a proxy's channel over a network that may lose any datagram.
//
// A call that moves the channel (the group of the stub's setAddress, of the
// multi-stream proxy's "_property_Address") is one-way: the stub sends it on
// the group it leaves and moves its own channel at once, and the engine's
// skeleton follows once it has carried the call out. A lost call leaves the
// engine where it was and the proxy alone on the new group. So after such a
// call the proxy asks the engine where it moved (a query, `probe`): it
// answers there, or it answers where it was and the call goes again, or it
// answers nowhere.
//
// Threading: the proxy's, one call at a time (proxy_events.h).
#pragma once

#include <functional>

#include "koString.h"
#include "proxy_events.h"

namespace proxies {

// Where a proxy's channel stands.
struct Place {
  koString address;
  unsigned long timeToLive = 0;
};

template <typename Proxy>
Place placeOf(const Proxy& proxy) {
  return Place{proxy.getChannelAddress(), proxy.getChannelTimeToLive()};
}

template <typename Proxy>
void moveTo(Proxy& proxy, const Place& place) {
  proxy.followAddress(place.address);
  proxy.followTimeToLive(place.timeToLive);
}

enum class Found { Moved, Stayed, Nowhere };

// After a call moved the channel from `from`: Moved when the engine answers
// `probe` where the channel stands now; else Stayed when it answers at
// `from`, the channel back there; else Nowhere, the channel where it moved.
// Each place is asked for kMoveLimit at most; every probe is reported as any
// call.
template <typename Proxy>
Found findEngine(Proxy& proxy, const ProxyEvents& events, const Place& from, const std::function<void()>& probe) {
  const Place moved = placeOf(proxy);
  if (awaitAnswer(events, probe, kMoveLimit)) return Found::Moved;
  moveTo(proxy, from);
  if (awaitAnswer(events, probe, kMoveLimit)) return Found::Stayed;
  moveTo(proxy, moved);
  return Found::Nowhere;
}

// How often a move the engine did not make is sent: at 10 % datagram loss
// one call in a thousand is lost three times.
inline constexpr int kMoveSends = 3;

// A move asked by a caller of the flat interface: `send` sends the call and
// moves the channel. Sent again while the engine stays where it was,
// kMoveSends times in all. True once the engine answers on the new group,
// and when the channel did not move (an unchanged group, or no group). Else
// the move is told as the call's failure ("InvokeFailed" `name`, which must
// live as long as the library): the channel then stands where the engine
// stayed, or on the new group when the engine answers nowhere.
template <typename Proxy>
bool confirmMove(Proxy& proxy, ProxyEvents& events, const koString& name, const std::function<void()>& send,
                 const std::function<void()>& probe) {
  const Place from = placeOf(proxy);
  for (int sends = 1;; ++sends) {
    send();
    const Place to = placeOf(proxy);
    if (to.address == from.address && to.timeToLive == from.timeToLive) return true;
    const Found found = findEngine(proxy, events, from, probe);
    if (found == Found::Moved) return true;
    if (found == Found::Nowhere || sends == kMoveSends) break;
  }
  events.report(name, false);
  return false;
}

}  // namespace proxies
