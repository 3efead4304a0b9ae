#include "zeserialgaps.h"

#include <algorithm>

zeSerialGaps::Noted zeSerialGaps::note(const zeSenderId& sender, uint32_t streamId, uint32_t serial,
                                       uint32_t nowMs) {
  const Origin origin{sender, streamId};
  Noted noted;
  if (!_started) {
    startFrom(origin, serial, nowMs);
    noted.inStream = true;
    return noted;
  }
  if (origin == _origin) {
    const uint32_t ahead = serial - _newest;  // modulo 2^32: the serials wrap
    if (ahead <= 1) {
      if (ahead == 1) advance(serial, nowMs);
      noted.inStream = true;
      return noted;
    }
    const uint32_t behind = _newest - serial;
    if (behind < kWindow) {
      noted.inStream = true;
      const uint64_t bit = uint64_t{1} << behind;
      if ((_missing & bit) != 0) {
        _missing &= ~bit;
        noted.missing = -1;
      }
      return noted;
    }
  }
  if (_holding && origin == _heldOrigin && serial - _held - 1 <= kMaxGap) {
    // The stream goes on from the header held: a gap of lost headers, or a
    // sender that started again or came new.
    _holding = false;
    uint32_t skipped = 0;
    if (origin == _origin && _held - _newest - 1 <= kMaxGap)
      skipped = advance(_held, nowMs);
    else
      startFrom(origin, _held, nowMs);
    noted = note(sender, streamId, serial, nowMs);  // goes on from the held one: counts nothing more
    noted.missing = static_cast<int32_t>(skipped);
    noted.heldConfirmed = true;
    return noted;
  }
  _holding = true;
  _heldOrigin = origin;
  _held = serial;
  return noted;
}

uint32_t zeSerialGaps::advance(uint32_t serial, uint32_t nowMs) {
  const uint32_t ahead = serial - _newest;
  const uint32_t skipped = ahead - 1;
  const uint64_t most = std::max<uint64_t>(1, uint64_t{nowMs - _newestMs} * kMostPerSecond / 1000);
  const uint32_t counted = static_cast<uint32_t>(std::min<uint64_t>(skipped, most));
  _missing = ahead < kWindow ? _missing << ahead : 0;
  // The serials counted missing, for late headers to take back: none when the count was cut.
  const uint32_t marked = counted == skipped ? std::min(skipped, kWindow - 1) : 0;  // bits 1 .. marked
  if (marked != 0) _missing |= ((uint64_t{1} << marked) - 1) << 1;
  _newest = serial;
  _newestMs = nowMs;
  // A header held from this sender that the stream reached or passed was none of its own.
  if (_holding && _heldOrigin == _origin && static_cast<int32_t>(_newest - _held) >= 0) _holding = false;
  return counted;
}

void zeSerialGaps::startFrom(const Origin& origin, uint32_t serial, uint32_t nowMs) {
  _started = true;
  _origin = origin;
  _newest = serial;
  _newestMs = nowMs;
  _missing = 0;
}
