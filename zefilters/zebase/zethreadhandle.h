// zeThreadHandle: a handle that becomes readable once its thread has ended.
#pragma once

#include "zehandle.h"

class zeThreadHandle : public zeHandle {
 public:
  // True when the thread ended within the given milliseconds; false without a handle.
  virtual bool waitFor(unsigned long milliseconds) const;
};
