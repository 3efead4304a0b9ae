// The resident memory of this process, as the system counts it.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

// VmRSS in bytes; 0 when it cannot be read.
inline size_t residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  size_t kib = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> kib;
      return kib * 1024;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}
