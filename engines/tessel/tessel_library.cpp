// The library's own flat entries: start and stop, the host's side of the
// request queues, the quit flag, the settings, the remote-control channel and
// new group addresses. The entries of the engine's operations are generated
// (tessel_flat_forward.cpp) and bound to the engine here.
//
// Every entry runs on the host's thread. The forwarding entries are bound
// without a lock: each operation takes the engine lock itself, and raises
// some of its events after leaving it.
#include "Kobase.h"
#include "Tessel.h"
#include "TesselSkelEx.h"
#include "engine_start.h"
#include "flat_text.h"
#include "flat_forward.h"
#include "registry_names.h"
#include "tessel_flat.h"
#include "tessel_flat_forward.h"
#include "vzMulticastAddress.h"

namespace {

// Released by Shutdown, else at the process's end (releaseAtExit).
koObjectPtr<Tessel> gEngine;
koObjectPtr<TesselSkelEx> gSkeleton;

// A host that never called Shutdown: the channel closes, then the engine's
// destructor lets its streams go, saving nothing.
void releaseAtExit() {
  tessel_flat::bind(nullptr, nullptr);
  if (gSkeleton) gSkeleton->close();
  gSkeleton = nullptr;
  gEngine = nullptr;
}

// Runs an entry's work on the engine or the skeleton; without it, or when the
// work throws, the entry answers its fallback: no exception leaves the library.
// What it caught is logged under the entry's name, once per kind.
template <typename Object, typename Result, typename Work>
Result on(const char* entry, const koObjectPtr<Object>& object, Result fallback, Work work) {
  return object ? flat::guard(entry, fallback, [&] { return work(*object); }) : fallback;
}

const char* newAddress(const char* entry, vzMulticastAddress::AddressFamilyEnum family) {
  return on(entry, gEngine, flat::emptyText(),
                  [&](Tessel&) { return flat::resultText(vzMulticastAddress::createAddress(family)); });
}

}  // namespace

extern "C" {

// A second call while started changes nothing.
TESSEL_FLAT_API bool TesselInitialize(void) {
  if (gEngine) return gSkeleton != nullptr;
  return flat::guard(__func__, false, [] {
    Kobase::initialize();
    if (!engines::checkMulticast()) return false;
    gEngine = new Tessel;
    if (!gEngine->initialize()) return false;  // the engine stays for TesselShutdown
    tessel_flat::bind(gEngine.get(), nullptr);
    gSkeleton = new TesselSkelEx(gEngine.get(), gEngine.get());
    gSkeleton->open();  // without a channel the engine still runs, unreachable
    engines::releaseAtExit(releaseAtExit);
    return true;
  });
}

// The skeleton goes first (closing waits for a remote call in flight), then
// the engine shuts its streams down.
TESSEL_FLAT_API bool TesselShutdown(void) {
  flat::guard(__func__, [] {
    if (gSkeleton) gSkeleton->close();
    gSkeleton = nullptr;
    tessel_flat::bind(nullptr, nullptr);
    if (gEngine) gEngine->shutdown();
    gEngine = nullptr;
    Kobase::shutdown();
  });
  return true;
}

TESSEL_FLAT_API bool TesselAddMediaReceiver(const char* address) {
  return on(__func__, gEngine, false, [&](Tessel& engine) { return engine.addMediaReceiver(address); });
}

TESSEL_FLAT_API bool TesselRemoveMediaReceiver(int index) {
  return on(__func__, gEngine, false, [&](Tessel& engine) { return engine.removeMediaReceiver(index); });
}

TESSEL_FLAT_API bool TesselCheckQuit(void) {
  return on(__func__, gEngine, false, [](Tessel& engine) { return engine.checkQuit(); });
}

TESSEL_FLAT_API bool TesselCheckRequestAddMediaReceiver(char address[VZ_FLAT_QUEUED_ADDRESS_SIZE]) {
  return on(__func__, gEngine, false, [&](Tessel& engine) {
    koString popped;
    if (!engine.checkRequestAddMediaReceiver(popped)) return false;
    flat::copyText(address, flat::kQueuedAddressSize, popped);
    return true;
  });
}

TESSEL_FLAT_API bool TesselCheckRequestRemoveMediaReceiver(int* index) {
  return on(__func__, gEngine, false, [&](Tessel& engine) {
    int popped = 0;
    if (!engine.checkRequestRemoveMediaReceiver(popped)) return false;
    flat::store(index, popped);
    return true;
  });
}

TESSEL_FLAT_API bool TesselWriteIniFile(const char* path) {
  return on(__func__, gEngine, false, [&](Tessel& engine) { return engine.writeIniFile(path); });
}

TESSEL_FLAT_API bool TesselReadIniFile(const char* path) {
  return on(__func__, gEngine, false, [&](Tessel& engine) { return engine.readIniFile(path); });
}

// Usable before Initialize too: the product's names are set first.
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
  return on(__func__, gEngine, false, [&](Tessel& engine) { return engine.setUICallbackFunction(callback, user); });
}

TESSEL_FLAT_API void TesselSetAddress(const char* address) {
  on(__func__, gSkeleton, 0, [&](TesselSkelEx& skeleton) {
    skeleton.setAddress(address);
    return 0;
  });
}

TESSEL_FLAT_API const char* TesselGetAddress(void) {
  return on(__func__, gSkeleton, flat::emptyText(),
                    [](TesselSkelEx& skeleton) { return flat::resultText(skeleton.getAddress()); });
}

TESSEL_FLAT_API void TesselSetTimeToLive(unsigned long timeToLive) {
  on(__func__, gSkeleton, 0, [&](TesselSkelEx& skeleton) {
    skeleton.setTimeToLive(timeToLive);
    return 0;
  });
}

TESSEL_FLAT_API unsigned long TesselGetTimeToLive(void) {
  return on(__func__, gSkeleton, 0ul, [](TesselSkelEx& skeleton) { return skeleton.getTimeToLive(); });
}

TESSEL_FLAT_API const char* TesselCreateIPv4Address(void) { return newAddress(__func__, vzMulticastAddress::IPv4Family); }

TESSEL_FLAT_API const char* TesselCreateIPv6Address(void) { return newAddress(__func__, vzMulticastAddress::IPv6Family); }

}  // extern "C"
