// A handle whose object can be waited for: it is signalled when its
// descriptor becomes readable (for a koThread, when the thread has ended).
#pragma once

#include "koHandle.h"

class KO_API koThreadHandle : public koHandle {
 public:
  static constexpr unsigned Infinite = 0xFFFFFFFFu;

  koThreadHandle() noexcept = default;
  explicit koThreadHandle(Handle handle) noexcept : koHandle(handle) {}
  ~koThreadHandle() override;

  // Waits up to `milliseconds` (Infinite: without limit); true only when the
  // object was signalled.
  virtual bool waitFor(unsigned milliseconds) const;
};
