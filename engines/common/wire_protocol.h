// The numbers the sender, the receivers and the multi-stream receiver agree on
// over the network, beside the status record's (Heralda.h) and the focus
// display codes (flat::FocusDisplayEnum, flat_types.h).
#pragma once

#include "MediaSampleMessage.h"

namespace engines {

// The sender's ports on its group.
enum WirePort : unsigned short {
  StatusPort = 8000,
  MainVideoPort = 8100,
  SubVideoPort = 8101,
  AudioPort = 8102,
  PointerFocusPort = 8103,  // the presenter's pointer, for the focus displays
};

// The main video's user data carries the caption: this many bytes at most.
inline constexpr unsigned kCaptionUserDataSize = MediaSampleMessage::kMaxUserData;

}  // namespace engines
