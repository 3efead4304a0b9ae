// Start and stop of the core library, called by every engine and proxy library.
#pragma once

#include "kobase_export.h"

class KO_API Kobase {
 public:
  static bool initialize();
  static bool shutdown();
};
