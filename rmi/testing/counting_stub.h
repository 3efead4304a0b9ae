// A remote control of any engine that counts its calls left unanswered
// (no reply within its wait).
#pragma once

#include <atomic>

#include "koString.h"

template <typename Stub>
class CountingStub : public Stub {
 public:
  void invokeNotify(const koString&, bool succeeded) override { _unanswered += succeeded ? 0 : 1; }
  int unanswered() const { return _unanswered; }

 private:
  std::atomic<int> _unanswered{0};
};
