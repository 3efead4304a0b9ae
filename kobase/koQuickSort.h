// Sorts a block of equal-sized records with a qsort-style comparison: an
// introspective sort (median-of-three partitioning, insertion sort for short
// ranges, heap sort once the depth budget is spent). Not stable.
#pragma once

#include "kobase_export.h"

class KO_API koQuickSort {
 public:
  using CompareFunc = int (*)(const void*, const void*);

  static void sort(void* base, unsigned count, unsigned elementSize, CompareFunc compare);
};
