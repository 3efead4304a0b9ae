// Replaces a file so that readers see either the old file or the new one whole,
// and a power loss after the call keeps the new one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace platform::settings {

// Writes `content` to "<file>.tmp", syncs it, renames it over the file and syncs
// the folder. A symbolic link at `file` is followed to the file it names (which
// need not exist yet): that file is replaced, in its own folder, and the link
// stays. The temporary file is always made new: whatever stands at its name (a
// file a killed writer left, a link) is removed first, never written through.
// The caller holds a lock that serialises the writers of the file, so one
// temporary name serves them all. The new file keeps the permissions of the one
// it replaces, else `mode` (less the umask). False when any step fails (the
// file is then unchanged and the temporary file gone), and for a loop of links.
bool replaceFile(const std::filesystem::path& file, std::string_view content, mode_t mode);

}  // namespace platform::settings
