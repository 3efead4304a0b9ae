// Section "MultiReceiver" of a settings file: the list of streams, written
// and read by the engine on itself and by its proxy library, which asks the
// engine for the list and turns a file's list into queued requests.
//
//   NumberOfMediaReceiver=n
//   MediaReceiver0Address=... up to MediaReceiver<n-1>Address
#pragma once

#include <optional>
#include <vector>

#include "engine_settings.h"
#include "koString.h"

namespace tessel {

// The most streams an engine shows at once, and so the most a file's list
// gives (a file is outside input).
inline constexpr unsigned kMaxStreams = engine_settings::tessel::kMediaReceiverCount.high;

// Writes the count and the addresses in list order, replacing the file once.
// Address keys of a longer earlier list stay in the file; the count hides
// them. False when the file or a key could not be written, errno saying why
// as engines::writeSettings's.
bool writeStreamList(const koString& path, const std::vector<koString>& addresses);

// A file's list of streams, each with its key, and the keys of the entries
// left out because their address is no numeric multicast group.
struct StreamList {
  std::vector<koString> addresses;
  std::vector<koString> keys;
  std::vector<koString> refused;
};

// The file's list, at most `limit` entries; nothing when the file holds no
// section "MultiReceiver" (no settings file). A missing address key reads
// as "234.5.6.7", a missing, empty or negative count as 0; a count beyond
// any engine's reads only the address keys present. An address that is no
// numeric multicast group is reported and refused, and an address listed
// before as it stands is reported and left out (its stream is listed), as
// the Add menu refuses both.
std::optional<StreamList> readStreamList(const koString& path, unsigned limit);

}  // namespace tessel
