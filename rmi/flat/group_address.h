// Group addresses as texts, compared by what they name: the engines' readers
// of a stream list and the programs' Add menus refuse the same groups.
#pragma once

#include <arpa/inet.h>

#include <cstring>

namespace flat {

// Whether two address texts name one group, whatever their spelling
// ("FF15::1234", "ff15::1234", "ff15:0::1234"); texts that are no address
// compare as they stand.
inline bool sameGroup(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  unsigned char x[16], y[16];
  for (int family : {AF_INET, AF_INET6})
    if (inet_pton(family, a, x) == 1 && inet_pton(family, b, y) == 1)
      return std::memcmp(x, y, family == AF_INET ? 4 : 16) == 0;
  return std::strcmp(a, b) == 0;
}

}  // namespace flat
