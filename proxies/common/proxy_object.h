// What every proxy object is: its engine's stub, whose every operation is a
// remote call of the engine's operation of that name, plus the program's UI
// callback, to which each call reports its outcome (proxy_events.h).
#pragma once

#include "flat_types.h"
#include "proxy_events.h"
#include "registry_names.h"

namespace proxies {

template <typename Stub>
class ProxyObject : public Stub {
 public:
  // The stub's channel (closed), the registry names, no callback.
  ProxyObject() { engines::setRegistryNames(); }

  void setUICallbackFunction(UICallbackFunction callback, void* user) { _events.setCallback(callback, user); }
  void invokeNotify(const koString& name, bool succeeded) override { _events.report(name, succeeded); }

 protected:
  ~ProxyObject() override = default;

  ProxyEvents _events;
};

}  // namespace proxies
