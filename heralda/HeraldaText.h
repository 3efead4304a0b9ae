// Address texts compared as the transport stores them: a missing text is "".
#pragma once

#include <cstring>

inline bool sameAddressText(const char* a, const char* b) {
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}
