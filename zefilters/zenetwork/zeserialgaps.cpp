#include "zeserialgaps.h"

#include <algorithm>

namespace {

bool sameText(const zeString& a, const zeString& b) { return a == b || (a.length() == 0 && b.length() == 0); }

}  // namespace

int32_t zeSerialGaps::note(const zeString& sender, uint32_t streamId, uint32_t serial) {
  if (!_started || streamId != _streamId || !sameText(sender, _sender)) {
    startFrom(sender, streamId, serial);
    return 0;
  }
  const uint32_t ahead = serial - _newest;  // modulo 2^32: the serials wrap
  if (ahead == 0) return 0;
  if (ahead <= kMaxGap + 1) {
    const uint32_t skipped = ahead - 1;
    _missing = ahead < kWindow ? _missing << ahead : 0;
    const uint32_t marked = std::min(skipped, kWindow - 1);  // bits 1 .. marked
    if (marked != 0) _missing |= ((uint64_t{1} << marked) - 1) << 1;
    _newest = serial;
    return static_cast<int32_t>(skipped);
  }
  const uint32_t behind = _newest - serial;
  if (behind < kWindow) {
    const uint64_t bit = uint64_t{1} << behind;
    if ((_missing & bit) == 0) return 0;
    _missing &= ~bit;
    return -1;
  }
  startFrom(sender, streamId, serial);
  return 0;
}

void zeSerialGaps::startFrom(const zeString& sender, uint32_t streamId, uint32_t serial) {
  _started = true;
  _sender = sender;
  _streamId = streamId;
  _newest = serial;
  _missing = 0;
}
