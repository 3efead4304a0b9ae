// The text of a zeString, empty (never null) for an empty string.
#pragma once

#include "zestring.h"

inline const char* textOf(const zeString& s) { return s.c_str() != nullptr ? s.c_str() : ""; }
