// How far a program or a settings procedure walks one of an engine's lists
// (streams, rejected senders, sources, encoders, property pages) by the
// count the engine answered. Through a proxy that count is a reply, which a
// broken engine or any host on the group answering first may forge: it is
// taken up to what the engine can hold, and a negative one as none.
// C++ only, header only.
#pragma once

#include <algorithm>

#include "engine_settings.h"

namespace engine_lists {

// The multi-stream receiver's streams.
inline constexpr int kMaxStreams = static_cast<int>(engine_settings::tessel::kMediaReceiverCount.high);
// The sender's sources, encoders and their property pages: the engine sets
// no limit of its own, and no machine lists this many.
inline constexpr int kMaxEntries = 256;

// The entries of a list to walk when the engine answered `count`.
constexpr int walked(long long count, int most) { return static_cast<int>(std::clamp<long long>(count, 0, most)); }

}  // namespace engine_lists
