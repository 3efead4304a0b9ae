// zeRecentNeed: how much of a reused buffer is worth keeping. A buffer grows
// at once to what a use needs and is kept for the next uses; this rule
// watches what the uses need, and at the end of every kWindow uses tells its
// owner to give back what the buffer holds beyond the largest need of that
// window, once that is more than half the buffer and kWorthGivingBack bytes
// at least. So a buffer sized for the largest message ever holds that memory
// only while such messages come, and a steady stream allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

class zeRecentNeed {
 public:
  static constexpr uint32_t kWindow = 16;
  static constexpr size_t kWorthGivingBack = size_t{64} << 10;

  // Notes a use that needed `need` bytes of a buffer holding `held`; true
  // when the buffer is to shrink to keep() bytes.
  bool note(size_t need, size_t held) {
    _most = std::max(_most, need);
    if (++_uses < kWindow) return false;
    _keep = _most;
    _uses = 0;
    _most = 0;
    return held - std::min(held, _keep) >= std::max(_keep, kWorthGivingBack);
  }
  // The largest need of the last whole window.
  size_t keep() const { return _keep; }

 private:
  uint32_t _uses = 0;
  size_t _most = 0;
  size_t _keep = 0;
};
