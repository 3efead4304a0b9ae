// zeAbsoluteTime: a 64-bit time value in units of 100 ns, refreshed by update().
#pragma once

#include <cstdint>

class zeAbsoluteTime {
 public:
  virtual ~zeAbsoluteTime() = default;
  int64_t get() const { return _time; }
  virtual void update() = 0;

 protected:
  int64_t _time = 0;
};
