// A stand-in Tessel library built with the helpers the engine and proxy
// libraries use (varzel_engine_library, varzel_proxy_library): the generated
// forwarding entries bound to the link tests' fake engine, and the library's
// own entries doing the least they can. Built once as an engine and once as a
// proxy library, for the test of what such a library exports.
#include "TesselIfCases.h"
#include "flat_text.h"
#include "tessel_flat.h"
#include "tessel_flat_forward.h"

namespace {
TesselIfFake* gEngine = nullptr;
}  // namespace

extern "C" {

bool TesselInitialize(void) {
  gEngine = new TesselIfFake;
  tessel_flat::bind(gEngine, nullptr);
  return true;
}

bool TesselShutdown(void) {
  tessel_flat::bind(nullptr, nullptr);
  delete gEngine;
  gEngine = nullptr;
  return true;
}

bool TesselAddMediaReceiver(const char* address) { return gEngine && gEngine->addMediaReceiver(address); }
bool TesselRemoveMediaReceiver(int index) { return gEngine && gEngine->removeMediaReceiver(index); }
#ifndef TESSEL_FLAT_PROXY
bool TesselCheckQuit(void) { return false; }
bool TesselCheckRequestAddMediaReceiver(char*) { return false; }
bool TesselCheckRequestRemoveMediaReceiver(int*) { return false; }
#else
void TesselQuit(void) {}
#endif
bool TesselWriteIniFile(const char*) { return false; }
bool TesselReadIniFile(const char*) { return false; }
void TesselWriteRegistry(const char* section, const char* key, const char* value) {
  flat::writeRegistry(section, key, value);
}
void TesselReadRegistry(const char* section, const char* key, const char* defaultValue, char* value) {
  flat::readRegistry(section, key, defaultValue, value);
}
bool TesselSetUICallbackFunction(UICallbackFunction, void*) { return true; }
void TesselSetAddress(const char*) {}
const char* TesselGetAddress(void) { return flat::emptyText(); }
void TesselSetTimeToLive(unsigned long) {}
unsigned long TesselGetTimeToLive(void) { return 0; }
const char* TesselCreateIPv4Address(void) { return flat::emptyText(); }
const char* TesselCreateIPv6Address(void) { return flat::emptyText(); }

}  // extern "C"
