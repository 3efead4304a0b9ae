// The body a koThread can run instead of a plain procedure.
#pragma once

#include "koObject.h"

class KO_API koThreadHandler : public koObject {
  KO_CLASS_INFO(koThreadHandler, koObject)

  // The thread body; its result becomes the thread's exit code.
  virtual unsigned run() = 0;

 protected:
  koThreadHandler() = default;
  koThreadHandler(const koThreadHandler&) = default;
  koThreadHandler& operator=(const koThreadHandler&) = default;
  ~koThreadHandler() override;
};
