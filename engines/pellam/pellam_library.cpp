// The library's own flat entries: start and stop of the engine and its
// skeleton, the two channel settings and the settings file, which move the
// remote-control channel too, the quit flag, the registry and the UI
// callback.
// Every other entry forwards one operation (pellam_flat_forward.cpp), which
// takes the engine lock itself, once Initialize has bound the engine.
//
// The host calls Initialize and Shutdown on its own thread, never while
// another of its threads is inside an entry.
#include <chrono>

#include "Kobase.h"
#include "Pellam.h"
#include "flat_forward.h"
#include "flat_text.h"
#include "engine_start.h"
#include "pellam_flat.h"
#include "pellam_flat_forward.h"
#include "pellam_skeleton.h"
#include "registry_names.h"

namespace {

// Released by Shutdown, else at the process's end (releaseAtExit).
koObjectPtr<Pellam> gEngine;
koObjectPtr<PellamEngineSkel> gSkeleton;

// How long the long remote calls handed over before a stop may still run.
constexpr auto kSettleWork = std::chrono::seconds(5);

// Stops what a previous Initialize started: remote calls first (closing
// the skeleton waits for the one in flight, then those handed to the work
// thread are carried out), then the engine.
void stop() {
  pellam_flat::bind(nullptr, nullptr);
  if (gEngine) gEngine->setChannelFollower(nullptr);
  if (gSkeleton) {
    gSkeleton->close();
    gEngine->settleWork(kSettleWork);
  }
  gSkeleton = nullptr;
  if (gEngine) gEngine->shutdown();
  gEngine = nullptr;
}

// A host that never called Shutdown: the channel closes and the engine's
// threads stop, the calls handed over (each holding the skeleton, which
// holds the engine) dropped, nothing saved.
void releaseAtExit() {
  pellam_flat::bind(nullptr, nullptr);
  if (gEngine) gEngine->setChannelFollower(nullptr);
  if (gSkeleton) gSkeleton->close();
  if (gEngine) gEngine->stopThreads();
  gSkeleton = nullptr;
  gEngine = nullptr;
}

// The remote control's channel on the engine's group and time to live (a
// numeric multicast group and 1 to 255 only), as the flat setters move it.
void skeletonFollowsEngine() {
  gSkeleton->followAddress(gEngine->getAddress());
  gSkeleton->followTimeToLive(gEngine->getTimeToLive());
}

}  // namespace

extern "C" {

// A failed start leaves the engine object in place (IsInitialized answers
// true) but unbound: every forwarding entry answers its default until
// Shutdown. Nothing these entries catch leaves the library (flat::guard).
PELLAM_FLAT_API bool PellamInitialize(HWND owner) {
  return flat::guard(__func__, false, [&] {
    stop();
    Kobase::initialize();
    if (!engines::checkMulticast()) return false;
    gEngine = new Pellam;
    if (!gEngine->initialize(owner)) return false;
    // The engine's operations take its lock themselves (and leave it while
    // the graph changes state): the entrants add none around them.
    gSkeleton = new PellamEngineSkel(gEngine.get(), gEngine->remoteHand());
    gSkeleton->open();
    // Every move of the engine takes the remote control along: following
    // the sender's status and a settings file as much as a flat or remote
    // call (which also move it at once, below and in the skeleton).
    gEngine->setChannelFollower([skeleton = gSkeleton](const koString& address, unsigned long timeToLive) {
      skeleton->followAddress(address);
      skeleton->followTimeToLive(timeToLive);
    });
    pellam_flat::bind(gEngine.get(), nullptr);
    engines::releaseAtExit(releaseAtExit);
    return true;
  });
}

PELLAM_FLAT_API bool PellamShutdown(void) {
  flat::guard(__func__, [] {
    stop();
    Kobase::shutdown();
  });
  return true;
}

PELLAM_FLAT_API bool PellamIsInitialized(void) { return static_cast<bool>(gEngine); }

// A local change moves the remote-control channel as well (to a multicast
// group only, as a remote change would).
PELLAM_FLAT_API void PellamSetAddress(const char* address) {
  flat::guard(__func__, [&] {
    if (!pellam_flat::target()) return;
    const koString text(address);
    gEngine->setAddress(text);
    gSkeleton->followAddress(text);
  });
}

PELLAM_FLAT_API void PellamSetTimeToLive(unsigned long timeToLive) {
  flat::guard(__func__, [&] {
    if (!pellam_flat::target()) return;
    gEngine->setTimeToLive(timeToLive);
    gSkeleton->followTimeToLive(timeToLive);
  });
}

PELLAM_FLAT_API bool PellamCheckQuit(void) {
  return flat::guard(__func__, false, [] { return pellam_flat::target() && gEngine->checkQuit(); });
}

PELLAM_FLAT_API bool PellamWriteIniFile(const char* path) {
  return flat::guard(__func__, false,
                     [&] { return pellam_flat::target() && gEngine->writeIniFile(koString(path)); });
}

// The remote control's channel follows the group and time to live the file
// gave, as it follows PellamSetAddress and PellamSetTimeToLive.
PELLAM_FLAT_API bool PellamReadIniFile(const char* path) {
  return flat::guard(__func__, false, [&] {
    if (!pellam_flat::target()) return false;
    const bool read = gEngine->readIniFile(koString(path));
    skeletonFollowsEngine();
    return read;
  });
}

// Usable before Initialize too: the product's names are set first.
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
  return flat::guard(__func__, false,
                     [&] { return pellam_flat::target() && gEngine->setCallbackFunction(callback, user); });
}

}  // extern "C"
