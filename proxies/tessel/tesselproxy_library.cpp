// The flat entries that Tesselproxy writes itself; every other entry is the
// engine library's generated forwarder, bound to the proxy object.
#include "Tesselproxy.h"
#include "flat_text.h"
#include "proxy_library.h"
#include "registry_names.h"
#include "tessel_flat.h"
#include "tessel_flat_forward.h"
#include "tesselproxy_library.h"
#include "vzMulticastAddress.h"

namespace {

proxies::ProxyLibrary<Tesselproxy, TesselIf> gLibrary(&tessel_flat::bind);

koString text(const char* value) { return koString(value ? value : ""); }

const char* newAddress(const char* entry, vzMulticastAddress::AddressFamilyEnum family) {
  return gLibrary.on(entry, flat::emptyText(),
                     [&](Tesselproxy&) { return flat::resultText(vzMulticastAddress::createAddress(family)); });
}

}  // namespace

koObjectPtr<TesselStub> tesselproxy::proxy() { return gLibrary.object(); }

extern "C" {

// No self-test, no engine, no skeleton: the proxy object and its channel.
TESSEL_FLAT_API bool TesselInitialize(void) {
  return flat::guard(__func__, false, [] { return gLibrary.initialize(); });
}

TESSEL_FLAT_API bool TesselShutdown(void) {
  flat::guard(__func__, [] { gLibrary.shutdown(); });
  return true;
}

// Requests queued on the engine's machine and carried out by its host; true
// once the engine answered that it queued the request.
TESSEL_FLAT_API bool TesselAddMediaReceiver(const char* address) {
  return gLibrary.on(__func__, false,
                     [&](Tesselproxy& proxy) { return proxy._requestAddMediaReceiver(text(address)); });
}

TESSEL_FLAT_API bool TesselRemoveMediaReceiver(int index) {
  return gLibrary.on(__func__, false, [&](Tesselproxy& proxy) { return proxy._requestRemoveMediaReceiver(index); });
}

// The engine only sets its quit flag, which its host polls.
TESSEL_FLAT_API void TesselQuit(void) {
  gLibrary.on(__func__, [](Tesselproxy& proxy) { proxy.quit(); });
}

TESSEL_FLAT_API bool TesselWriteIniFile(const char* path) {
  return gLibrary.on(__func__, false, [&](Tesselproxy& proxy) { return proxy.writeIniFile(text(path)); });
}

TESSEL_FLAT_API bool TesselReadIniFile(const char* path) {
  return gLibrary.on(__func__, false, [&](Tesselproxy& proxy) { return proxy.readIniFile(text(path)); });
}

// The registry of this machine, the panel's.
TESSEL_FLAT_API void TesselWriteRegistry(const char* section, const char* key, const char* value) {
  flat::guard(__func__, [&] {
    engines::setRegistryNames();
    flat::writeRegistry(section, key, value);
  });
}

TESSEL_FLAT_API void TesselReadRegistry(const char* section, const char* key, const char* defaultValue,
                                        char value[VZ_FLAT_REGISTRY_VALUE_SIZE]) {
  flat::guard(__func__, [&] {
    engines::setRegistryNames();
    flat::readRegistry(section, key, defaultValue, value);
  });
}

TESSEL_FLAT_API bool TesselSetUICallbackFunction(UICallbackFunction callback, void* user) {
  flat::guard(__func__, [&] {
    if (Tesselproxy* proxy = gLibrary.object()) proxy->setUICallbackFunction(callback, user);
  });
  return true;
}

// The proxy's own channel, followed by the engine's skeleton; the move sent
// again while the engine answers where it was, and told as failed
// ("InvokeFailed _property_Address") where the engine did not move.
TESSEL_FLAT_API void TesselSetAddress(const char* address) {
  gLibrary.on(__func__, [&](Tesselproxy& proxy) { proxy.moveAddress(text(address)); });
}

TESSEL_FLAT_API const char* TesselGetAddress(void) {
  return gLibrary.on(__func__, flat::emptyText(),
                     [](Tesselproxy& proxy) { return flat::resultText(proxy.getChannelAddress()); });
}

TESSEL_FLAT_API void TesselSetTimeToLive(unsigned long timeToLive) {
  gLibrary.on(__func__, [&](Tesselproxy& proxy) { proxy.setTimeToLive(timeToLive); });
}

TESSEL_FLAT_API unsigned long TesselGetTimeToLive(void) {
  return gLibrary.on(__func__, 0ul, [](Tesselproxy& proxy) { return proxy.getChannelTimeToLive(); });
}

// Drawn here, not on the engine's machine.
TESSEL_FLAT_API const char* TesselCreateIPv4Address(void) {
  return newAddress(__func__, vzMulticastAddress::IPv4Family);
}

TESSEL_FLAT_API const char* TesselCreateIPv6Address(void) {
  return newAddress(__func__, vzMulticastAddress::IPv6Family);
}

}  // extern "C"
