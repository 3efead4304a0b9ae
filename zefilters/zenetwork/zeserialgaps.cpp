#include "zeserialgaps.h"

#include <algorithm>

zeSerialGaps::Noted zeSerialGaps::note(const zeSenderId& sender, uint32_t streamId, uint32_t serial) {
  const Origin origin{sender, streamId};
  Noted noted;
  if (!_started) {
    startFrom(origin, serial);
    noted.inStream = true;
    return noted;
  }
  if (origin == _origin) {
    const uint32_t ahead = serial - _newest;  // modulo 2^32: the serials wrap
    if (ahead <= 1) {
      if (ahead == 1) advance(serial);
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
      skipped = advance(_held);
    else
      startFrom(origin, _held);
    noted = note(sender, streamId, serial);  // goes on from the held one: counts nothing more
    noted.missing = static_cast<int32_t>(skipped);
    noted.heldConfirmed = true;
    return noted;
  }
  _holding = true;
  _heldOrigin = origin;
  _held = serial;
  return noted;
}

uint32_t zeSerialGaps::advance(uint32_t serial) {
  const uint32_t ahead = serial - _newest;
  const uint32_t skipped = ahead - 1;
  _missing = ahead < kWindow ? _missing << ahead : 0;
  const uint32_t marked = std::min(skipped, kWindow - 1);  // bits 1 .. marked
  if (marked != 0) _missing |= ((uint64_t{1} << marked) - 1) << 1;
  _newest = serial;
  // A header held from this sender that the stream reached or passed was none of its own.
  if (_holding && _heldOrigin == _origin && static_cast<int32_t>(_newest - _held) >= 0) _holding = false;
  return skipped;
}

void zeSerialGaps::startFrom(const Origin& origin, uint32_t serial) {
  _started = true;
  _origin = origin;
  _newest = serial;
  _missing = 0;
}
