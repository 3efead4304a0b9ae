#include "heap_policy.h"

#include <malloc.h>

namespace platform {

void setHeapPolicy() {
#ifdef __GLIBC__
  // Setting the threshold stops glibc's own moves of it and of the trim
  // threshold.
  mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
  mallopt(M_TRIM_THRESHOLD, kHeapTopKept);
  mallopt(M_TOP_PAD, kHeapTopPad);
#endif
}

void trimHeaps() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace platform
