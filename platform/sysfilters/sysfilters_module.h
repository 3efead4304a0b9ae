// The system filters' class table and filter entries (what the module's
// DllRegisterServer writes), for the module and its tests.
#pragma once

#include <span>
#include <vector>

#include "module.h"

namespace platform::sysfilters {

// Merits: decoders and the splitter are found by intelligent connect before
// the colour converter; tees, encoders and the file source are only ever
// added by name or through the device categories.
inline constexpr DWORD kMeritDecoder = 0x600000;
inline constexpr DWORD kMeritConverter = 0x400000;
inline constexpr DWORD kMeritSource = 0x400000;
inline constexpr DWORD kMeritTee = 0x200000;
inline constexpr DWORD kMeritEncoder = 0x200000;

std::span<const com::ClassEntry> sysfilterClasses();
std::vector<com::FilterInfo> sysfilterEntries();

}  // namespace platform::sysfilters
