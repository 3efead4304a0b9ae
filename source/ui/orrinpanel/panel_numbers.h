// Numbers typed into the program's dialogs, and the ranges the remote
// sender accepts for what they set: a value is read as the user sees it
// (the number at the start of the text) and brought into the engine's range
// before it is sent, so no typed text can send a value the engine refuses
// or one that overflows on the way.
#pragma once

#include <QStringView>

#include <algorithm>

#include "OrrinIfSettings.h"

namespace orrinpanel {

// What the sender engine accepts (its settings table); the dialog's rates
// stop at its "unlimited".
inline constexpr long long kMinRate = engine_settings::orrin::kVideoSenderMainMaxTransmissionRate.low;  // bit/s
inline constexpr long long kMaxRate = 1LL << 30;  // bit/s
inline constexpr long long kMaxTimeToLive = engine_settings::orrin::kTimeToLive.high;
inline constexpr long long kMinPacketSize = engine_settings::orrin::kPacketSize.low;   // bytes
inline constexpr long long kMaxPacketSize = engine_settings::orrin::kPacketSize.high;  // bytes

// The number at the start of a typed text: leading blanks, an optional
// sign, then decimal digits up to the first other character; 0 when there
// are no digits. A longer row of digits saturates at +-kSaturated, far
// outside every range above, instead of overflowing.
inline constexpr long long kSaturated = 1LL << 40;
long long leadingInteger(QStringView text);

inline int clampedTo(long long value, long long low, long long high) {
  return static_cast<int>(std::clamp(value, low, high));
}

}  // namespace orrinpanel
