// The classes of the media runtime: the filter graph (CLSID_FilterGraph)
// and the system device enumerator (CLSID_SystemDeviceEnum).
//
// They reach CoCreateInstance in one of two ways:
// - the module vz_media_module (vzmedia.so) registers them in the settings
//   store (DllRegisterServer), like every plug-in; any code in the process
//   then creates them by class id;
// - a program or test that links vz_media itself calls registerMediaClasses
//   once, which makes them creatable in this process without registration,
//   while the library or program that called it stays loaded.
#pragma once

#include <span>

#include "module.h"

namespace platform::media {

std::span<const com::ClassEntry> mediaClasses();

// Registers the classes as process-local classes (idempotent), until the
// image that called it is unloaded or the process ends.
void registerMediaClasses();

}  // namespace platform::media
