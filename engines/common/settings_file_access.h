// Whether a settings file can be read or written, checked before an engine
// or a proxy library sends anything for it.
#pragma once

#include "koString.h"

namespace engines {

// A path that names a regular file this process can open for reading.
bool isReadableFile(const koString& path);
// Opens the file for appending (creating a missing one) and closes it again.
bool isWritableFile(const koString& path);

}  // namespace engines
