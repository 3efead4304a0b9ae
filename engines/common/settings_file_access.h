// Settings files as the engines and their proxy libraries reach them:
// whether one can be read or written, checked before anything is sent for
// it, and a section's keys written in one go, once all their values are in.
#pragma once

#include <vector>

#include "koString.h"

namespace engines {

// A path that names a regular file this process can open for reading.
bool isReadableFile(const koString& path);
// A path where a save can put its file, checked before anything is asked
// for it and without making anything: a regular file this process can open
// for writing that is 8-bit text, or nothing yet (a link may name nothing),
// in a folder this process can write (the save replaces the file there). False sets errno: EILSEQ for a file
// that is no 8-bit text, EINVAL for no regular file, else the cause (EACCES,
// ENOENT for a missing folder, EROFS, ...). Neither check waits on a FIFO or
// a device.
bool isWritableFile(const koString& path);

struct SettingsEntry {
  koString key;
  koString value;
};
using SettingsEntries = std::vector<SettingsEntry>;

// Writes the entries in order into the section, replacing the file once;
// false when the file or a key could not be written, errno saying why
// (EINVAL for a key or value that would not stay one line; the other keys
// are written then). A failed write leaves the folder as it was.
bool writeSettings(const koString& path, const char* section, const SettingsEntries& entries);

}  // namespace engines
