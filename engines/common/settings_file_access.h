// Settings files as the engines and their proxy libraries reach them:
// whether one can be read or written, checked before anything is sent for
// it, and a section's keys written in one go, once all their values are in.
#pragma once

#include <vector>

#include "koString.h"

namespace engines {

// A path that names a regular file this process can open for reading.
bool isReadableFile(const koString& path);
// A path that names a regular file this process can open for appending
// (a missing one is created). Neither check waits on a FIFO or a device.
bool isWritableFile(const koString& path);

struct SettingsEntry {
  koString key;
  koString value;
};
using SettingsEntries = std::vector<SettingsEntry>;

// Writes the entries in order into the section, replacing the file once;
// false when the file or a key could not be written.
bool writeSettings(const koString& path, const char* section, const SettingsEntries& entries);

}  // namespace engines
