// The flat entries that Pellamproxy writes itself; every other entry is the
// engine library's generated forwarder, bound to the proxy object.
#include "Pellamproxy.h"
#include "flat_text.h"
#include "pellam_flat.h"
#include "pellam_flat_forward.h"
#include "pellamproxy_library.h"
#include "proxy_library.h"
#include "registry_names.h"

namespace {

proxies::ProxyLibrary<Pellamproxy, PellamIf> gLibrary(&pellam_flat::bind);

koString text(const char* value) { return koString(value ? value : ""); }

}  // namespace

koObjectPtr<PellamStub> pellamproxy::proxy() { return gLibrary.object(); }

extern "C" {

// No window, no self-test, no message box: the proxy object and its channel.
PELLAM_FLAT_API bool PellamInitialize(void) {
  return flat::guard(__func__, false, [] { return gLibrary.initialize(); });
}

PELLAM_FLAT_API bool PellamShutdown(void) {
  flat::guard(__func__, [] { gLibrary.shutdown(); });
  return true;
}

PELLAM_FLAT_API bool PellamIsInitialized(void) { return gLibrary.object() != nullptr; }

// The stub sends the call, then moves its own channel to the group (a numeric
// multicast group only), where the engine's skeleton follows the call too;
// sent again while the engine answers where it was, and told as failed
// ("InvokeFailed setAddress") where the engine did not move.
PELLAM_FLAT_API void PellamSetAddress(const char* address) {
  gLibrary.on(__func__, [&](Pellamproxy& proxy) { proxy.moveAddress(text(address)); });
}

PELLAM_FLAT_API void PellamSetTimeToLive(unsigned long timeToLive) {
  gLibrary.on(__func__, [&](Pellamproxy& proxy) { proxy.setTimeToLive(timeToLive); });
}

// The engine only sets its quit flag, which its host polls.
PELLAM_FLAT_API void PellamQuit(void) {
  gLibrary.on(__func__, [](Pellamproxy& proxy) { proxy.quit(); });
}

PELLAM_FLAT_API bool PellamWriteIniFile(const char* path) {
  return gLibrary.on(__func__, false, [&](Pellamproxy& proxy) { return proxy.writeIniFile(text(path)); });
}

PELLAM_FLAT_API bool PellamReadIniFile(const char* path) {
  return gLibrary.on(__func__, false, [&](Pellamproxy& proxy) { return proxy.readIniFile(text(path)); });
}

// The registry of this machine, the panel's.
PELLAM_FLAT_API void PellamReadRegistry(const char* section, const char* key, const char* defaultValue,
                                        char value[VZ_FLAT_REGISTRY_VALUE_SIZE]) {
  flat::guard(__func__, [&] {
    engines::setRegistryNames();
    flat::readRegistry(section, key, defaultValue, value);
  });
}

PELLAM_FLAT_API void PellamWriteRegistry(const char* section, const char* key, const char* value) {
  flat::guard(__func__, [&] {
    engines::setRegistryNames();
    flat::writeRegistry(section, key, value);
  });
}

PELLAM_FLAT_API bool PellamSetCallbackFunction(UICallbackFunction callback, void* user) {
  flat::guard(__func__, [&] {
    if (Pellamproxy* proxy = gLibrary.object()) proxy->setUICallbackFunction(callback, user);
  });
  return true;
}

}  // extern "C"
