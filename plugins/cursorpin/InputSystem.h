// InputSystem: the process-wide start of mouse input for the pointer capture
// filters of this module, counted. The first start opens it, the last release
// closes it; mice are listed only while it is open.
//
// Threads: any; the count is guarded by one lock.
#pragma once

#include <string>

class InputSystem {
 public:
  // Counts up; the first call opens input for `moduleName`. True when open.
  static bool start(const std::string& moduleName);
  // Counts down; the last one closes input. Nothing at a count of 0.
  static void release();
  // Whether input is open (the count is above 0).
  static bool get();
  // How often input was opened in this process (for tests).
  static int openings();
};
