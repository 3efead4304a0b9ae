#include "orrin_library.h"

#include <chrono>

#include "Kobase.h"
#include "engine_start.h"
#include "flat_forward.h"
#include "flat_text.h"
#include "koRegistry.h"
#include "orrin_flat_forward.h"
#include "orrin_skeleton.h"
#include "registry_names.h"

namespace {

// Released by Shutdown, else at the process's end (releaseAtExit).
koObjectPtr<Orrin> gEngine;
koObjectPtr<OrrinEngineSkel> gSkeleton;
// The UI callback a host registered before the start, handed to the engine it
// starts; forgotten at Shutdown.
UICallbackFunction gStartCallback = nullptr;
void* gStartCallbackUser = nullptr;

// A host that never called Shutdown: the channel closes, the calls handed
// to the work thread are dropped, and the engine's destructor stops its
// graph and threads, saving nothing.
void releaseAtExit() {
  orrin_flat::bind(nullptr, nullptr);
  if (gSkeleton) {
    gSkeleton->close();
    gSkeleton->stopWork();
  }
  gSkeleton = nullptr;
  gEngine = nullptr;
}

// The engine of a successful start; null before, after a failed start and
// after shutdown (the entries then answer their defaults).
Orrin* running() { return orrin_flat::target() ? gEngine.get() : nullptr; }

// The registry key every value of the flat entries lies under.
void nameProduct() {
  engines::setRegistryNames();
}

koString text(const char* value) { return koString(value ? value : ""); }

// The remote control's channel on the engine's group and time to live (a
// numeric multicast group and 1 to 255 only), as the flat setters move it.
void skeletonFollowsEngine() {
  if (!gSkeleton || !gEngine) return;
  gSkeleton->followAddress(gEngine->getAddress());
  gSkeleton->followTimeToLive(gEngine->getTimeToLive());
}

// The self-test asks Abort (no engine, false), Retry (test again) or Ignore
// (go on) while no multicast group can be joined. A failed engine start
// keeps the engine object (IsInitialized answers 1) for Shutdown only. The
// remote control's channel opens on the group the engine started on.
bool start(HWND owner, const koString& settingsFile, bool* settingsRead) {
  Kobase::initialize();
  if (!engines::checkMulticast()) return false;
  gEngine = new Orrin;
  gEngine->setUICallbackFunction(gStartCallback, gStartCallbackUser);
  if (!gEngine->initialize(owner, settingsFile, settingsRead)) return false;
  // The engine's operations take its lock themselves (and leave it while
  // the graph changes state): the entrants add none around them.
  gSkeleton = new OrrinEngineSkel(gEngine.get());
  skeletonFollowsEngine();
  gSkeleton->open();
  orrin_flat::bind(gEngine.get(), nullptr);
  engines::releaseAtExit(releaseAtExit);
  return true;
}

}  // namespace

namespace orrin {

koObjectPtr<Orrin> engine() { return gEngine; }
koObjectPtr<OrrinEngineSkel> skeleton() { return gSkeleton; }

}  // namespace orrin

extern "C" {

// Nothing these entries catch leaves the library (flat::guard).
ORRIN_FLAT_API bool OrrinInitialize(HWND owner) {
  return flat::guard(__func__, false, [&] { return start(owner, koString(), nullptr); });
}

// The settings file's values are in place before anything is sent: the first
// status record, picture and remote reply leave on the file's group. `read`
// (where given) takes what OrrinReadIniFile would answer for the file, 1 or
// 0; a null or empty path reads none.
ORRIN_FLAT_API bool OrrinInitializeWithSettingsFile(HWND owner, const char* path, int* read) {
  return flat::guard(__func__, false, [&] {
    bool settingsRead = false;
    const bool started = start(owner, text(path), &settingsRead);
    flat::store(read, settingsRead ? 1 : 0);
    return started;
  });
}

// No remote call may be in flight while the engine stops: the skeleton goes
// first (its close waits for the request in flight), then the calls handed to
// its work thread are carried out (a setter sent just before a remote quit is
// kept), for a bounded time.
ORRIN_FLAT_API bool OrrinShutdown(void) {
  flat::guard(__func__, [] {
    orrin_flat::bind(nullptr, nullptr);
    if (gEngine) {
      if (gSkeleton) {
        gSkeleton->close();
        gSkeleton->settle(std::chrono::seconds(5));
        gSkeleton->stopWork();
      }
      gSkeleton = nullptr;
      gEngine->shutdown();
      gEngine = nullptr;
    }
    gStartCallback = nullptr;
    gStartCallbackUser = nullptr;
    Kobase::shutdown();
  });
  return true;
}

ORRIN_FLAT_API int OrrinIsInitialized(void) { return gEngine ? 1 : 0; }

// The engine moves its streams; the skeleton's channel follows to the same
// group (a numeric multicast group only), so remote controls find it there.
ORRIN_FLAT_API void OrrinSetAddress(const char* address) {
  flat::guard(__func__, [&] {
    Orrin* engine = running();
    if (!engine) return;
    engine->setAddress(text(address));
    if (gSkeleton) gSkeleton->followAddress(text(address));
  });
}

ORRIN_FLAT_API void OrrinSetTimeToLive(unsigned long timeToLive) {
  flat::guard(__func__, [&] {
    Orrin* engine = running();
    if (!engine) return;
    engine->setTimeToLive(timeToLive);
    if (gSkeleton) gSkeleton->followTimeToLive(timeToLive);
  });
}

ORRIN_FLAT_API bool OrrinCheckQuit(void) {
  return flat::guard(__func__, false, [] {
    Orrin* engine = running();
    return engine && engine->checkQuit();
  });
}

ORRIN_FLAT_API void OrrinSendStatus(void) {
  flat::guard(__func__, [] {
    if (Orrin* engine = running()) engine->sendStatus();
  });
}

// A setter handed to the work thread counts as made: the file holds it.
ORRIN_FLAT_API bool OrrinWriteIniFile(const char* path) {
  return flat::guard(__func__, false, [&] {
    Orrin* engine = running();
    if (!engine) return false;
    if (gSkeleton) gSkeleton->settle(std::chrono::seconds(5));
    return engine->writeIniFile(text(path));
  });
}

// The remote control's channel follows the group and time to live the file
// gave, as it follows OrrinSetAddress and OrrinSetTimeToLive.
ORRIN_FLAT_API bool OrrinReadIniFile(const char* path) {
  return flat::guard(__func__, false, [&] {
    Orrin* engine = running();
    if (!engine) return false;
    const bool read = engine->readIniFile(text(path));
    skeletonFollowsEngine();
    return read;
  });
}

ORRIN_FLAT_API void OrrinReadRegistry(const char* section, const char* key, const char* defaultValue,
                                      char value[VZ_FLAT_REGISTRY_VALUE_SIZE]) {
  flat::guard(__func__, [&] {
    nameProduct();
    flat::readRegistry(section, key, defaultValue, value);
  });
}

ORRIN_FLAT_API void OrrinWriteRegistry(const char* section, const char* key, const char* value) {
  flat::guard(__func__, [&] {
    nameProduct();
    flat::writeRegistry(section, key, value);
  });
}

// Before the start: kept for the engine the next start makes.
ORRIN_FLAT_API bool OrrinSetUICallbackFunction(UICallbackFunction callback, void* user) {
  flat::guard(__func__, [&] {
    if (Orrin* engine = running()) {
      engine->setUICallbackFunction(callback, user);
    } else if (!gEngine) {
      gStartCallback = callback;
      gStartCallbackUser = user;
    }
  });
  return true;
}

}  // extern "C"
