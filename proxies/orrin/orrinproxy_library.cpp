// The flat entries that Orrinproxy writes itself; every other entry is the
// engine library's generated forwarder, bound to the proxy object.
#include "Orrinproxy.h"
#include "flat_text.h"
#include "orrin_flat.h"
#include "orrin_flat_forward.h"
#include "orrinproxy_library.h"
#include "proxy_library.h"
#include "registry_names.h"

namespace {

proxies::ProxyLibrary<Orrinproxy, OrrinIf> gLibrary(&orrin_flat::bind);

koString text(const char* value) { return koString(value ? value : ""); }

}  // namespace

koObjectPtr<OrrinStub> orrinproxy::proxy() { return gLibrary.object(); }

extern "C" {

// No window, no self-test, no message box: the proxy object and its channel.
ORRIN_FLAT_API bool OrrinInitialize(void) { return flat::guard(__func__, false, [] { return gLibrary.initialize(); }); }

ORRIN_FLAT_API bool OrrinShutdown(void) {
  flat::guard(__func__, [] { gLibrary.shutdown(); });
  return true;
}

ORRIN_FLAT_API int OrrinIsInitialized(void) { return gLibrary.object() ? 1 : 0; }

// The stub sends the call, then moves its own channel to the group (a numeric
// multicast group only), where the engine's skeleton follows the call too;
// sent again while the engine answers where it was, and told as failed
// ("InvokeFailed setAddress") where the engine did not move.
ORRIN_FLAT_API void OrrinSetAddress(const char* address) {
  gLibrary.on(__func__, [&](Orrinproxy& proxy) { proxy.moveAddress(text(address)); });
}

ORRIN_FLAT_API void OrrinSetTimeToLive(unsigned long timeToLive) {
  gLibrary.on(__func__, [&](Orrinproxy& proxy) { proxy.setTimeToLive(timeToLive); });
}

// The engine only sets its quit flag, which its host polls.
ORRIN_FLAT_API void OrrinQuit(void) {
  gLibrary.on(__func__, [](Orrinproxy& proxy) { proxy.quit(); });
}

ORRIN_FLAT_API bool OrrinWriteIniFile(const char* path) {
  return gLibrary.on(__func__, false, [&](Orrinproxy& proxy) { return proxy.writeIniFile(text(path)); });
}

ORRIN_FLAT_API bool OrrinReadIniFile(const char* path) {
  return gLibrary.on(__func__, false, [&](Orrinproxy& proxy) { return proxy.readIniFile(text(path)); });
}

// The registry of this machine, the panel's.
ORRIN_FLAT_API void OrrinReadRegistry(const char* section, const char* key, const char* defaultValue,
                                      char value[VZ_FLAT_REGISTRY_VALUE_SIZE]) {
  flat::guard(__func__, [&] {
    engines::setRegistryNames();
    flat::readRegistry(section, key, defaultValue, value);
  });
}

ORRIN_FLAT_API void OrrinWriteRegistry(const char* section, const char* key, const char* value) {
  flat::guard(__func__, [&] {
    engines::setRegistryNames();
    flat::writeRegistry(section, key, value);
  });
}

ORRIN_FLAT_API bool OrrinSetUICallbackFunction(UICallbackFunction callback, void* user) {
  flat::guard(__func__, [&] {
    if (Orrinproxy* proxy = gLibrary.object()) proxy->setUICallbackFunction(callback, user);
  });
  return true;
}

}  // extern "C"
