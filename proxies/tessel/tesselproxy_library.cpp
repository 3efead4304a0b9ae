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

const char* newAddress(vzMulticastAddress::AddressFamilyEnum family) {
  if (!gLibrary.running()) return flat::emptyText();
  return flat::resultText(vzMulticastAddress::createAddress(family));
}

}  // namespace

koObjectPtr<TesselStub> tesselproxy::proxy() { return gLibrary.object(); }

extern "C" {

// No self-test, no engine, no skeleton: the proxy object and its channel.
TESSEL_FLAT_API bool TesselInitialize(void) { return gLibrary.initialize(); }

TESSEL_FLAT_API bool TesselShutdown(void) {
  gLibrary.shutdown();
  return true;
}

// Requests queued on the engine's machine and carried out by its host; true
// once the engine answered that it queued the request.
TESSEL_FLAT_API bool TesselAddMediaReceiver(const char* address) {
  Tesselproxy* proxy = gLibrary.running();
  return proxy && proxy->_requestAddMediaReceiver(text(address));
}

TESSEL_FLAT_API bool TesselRemoveMediaReceiver(int index) {
  Tesselproxy* proxy = gLibrary.running();
  return proxy && proxy->_requestRemoveMediaReceiver(index);
}

// The engine only sets its quit flag, which its host polls.
TESSEL_FLAT_API void TesselQuit(void) {
  if (Tesselproxy* proxy = gLibrary.running()) proxy->quit();
}

TESSEL_FLAT_API bool TesselWriteIniFile(const char* path) {
  Tesselproxy* proxy = gLibrary.running();
  return proxy && proxy->writeIniFile(text(path));
}

TESSEL_FLAT_API bool TesselReadIniFile(const char* path) {
  Tesselproxy* proxy = gLibrary.running();
  return proxy && proxy->readIniFile(text(path));
}

// The registry of this machine, the panel's.
TESSEL_FLAT_API void TesselWriteRegistry(const char* section, const char* key, const char* value) {
  engines::setRegistryNames();
  flat::writeRegistry(section, key, value);
}

TESSEL_FLAT_API void TesselReadRegistry(const char* section, const char* key, const char* defaultValue,
                                        char value[VZ_FLAT_REGISTRY_VALUE_SIZE]) {
  engines::setRegistryNames();
  flat::readRegistry(section, key, defaultValue, value);
}

TESSEL_FLAT_API bool TesselSetUICallbackFunction(UICallbackFunction callback, void* user) {
  if (Tesselproxy* proxy = gLibrary.object()) proxy->setUICallbackFunction(callback, user);
  return true;
}

// The proxy's own channel, followed by the engine's skeleton.
TESSEL_FLAT_API void TesselSetAddress(const char* address) {
  if (Tesselproxy* proxy = gLibrary.running()) proxy->setAddress(text(address));
}

TESSEL_FLAT_API const char* TesselGetAddress(void) {
  Tesselproxy* proxy = gLibrary.running();
  return proxy ? flat::resultText(proxy->getChannelAddress()) : flat::emptyText();
}

TESSEL_FLAT_API void TesselSetTimeToLive(unsigned long timeToLive) {
  if (Tesselproxy* proxy = gLibrary.running()) proxy->setTimeToLive(timeToLive);
}

TESSEL_FLAT_API unsigned long TesselGetTimeToLive(void) {
  Tesselproxy* proxy = gLibrary.running();
  return proxy ? proxy->getChannelTimeToLive() : 0;
}

// Drawn here, not on the engine's machine.
TESSEL_FLAT_API const char* TesselCreateIPv4Address(void) { return newAddress(vzMulticastAddress::IPv4Family); }

TESSEL_FLAT_API const char* TesselCreateIPv6Address(void) { return newAddress(vzMulticastAddress::IPv6Family); }

}  // extern "C"
