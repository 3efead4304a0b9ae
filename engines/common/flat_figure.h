// A figure an engine reports over its flat interface, an int: a count, rate
// or size beyond an int's range (sums of several receivers' included) reads
// as an int's largest, never as a negative or wrapped value.
#pragma once

#include <algorithm>
#include <climits>

namespace engines {

inline int flatFigure(unsigned long long value) { return static_cast<int>(std::min<unsigned long long>(value, INT_MAX)); }

}  // namespace engines
