// What the devices module registers: the renderers as ordinary filters and
// one entry per device found now in the device categories (capture devices
// by path, audio renderers by ALSA name). Registering again replaces the
// device entries, so devices that went away disappear.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "module.h"

namespace platform::devices {

// The renderers' entries in the ordinary filter category.
std::vector<com::FilterInfo> rendererFilterEntries();
// The device entries; capture devices only where a class for them is given.
std::vector<com::FilterInfo> deviceFilterEntries(const std::string& videoDirectory = "/dev");

HRESULT registerDevicesModule(std::span<const com::ClassEntry> classes, const std::filesystem::path& module,
                              const std::string& videoDirectory = "/dev");
HRESULT unregisterDevicesModule(std::span<const com::ClassEntry> classes);

}  // namespace platform::devices
