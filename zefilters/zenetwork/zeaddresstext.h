// Group and host addresses as the transport keeps them, as text: a missing
// text reads and compares as "".
#pragma once

#include <cstring>

#include "zestring.h"

inline const char* addressText(const char* text) { return text != nullptr ? text : ""; }
inline const char* addressText(const zeString& address) { return addressText(address.c_str()); }

inline bool sameAddressText(const char* a, const char* b) { return std::strcmp(addressText(a), addressText(b)) == 0; }
