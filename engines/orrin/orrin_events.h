/* The events the sender engine raises through the host's UI callback, and
   how their datum is read. C and C++.
     "ResizeForm"  the local video's size, carried by value (width in the low
                   32 bits, height in the high ones), so a host that hands the
                   event to its GUI thread keeps it. */
#ifndef ORRIN_EVENTS_H
#define ORRIN_EVENTS_H

#include <stdint.h>

#ifdef __cplusplus
static_assert(sizeof(intptr_t) == 8, "the datum carries two 32-bit numbers");
#else
_Static_assert(sizeof(intptr_t) == 8, "the datum carries two 32-bit numbers");
#endif

static inline intptr_t OrrinResizeFormDatum(unsigned width, unsigned height) {
  return (intptr_t)(((uint64_t)height << 32) | (uint64_t)width);
}

static inline void OrrinResizeFormSize(intptr_t datum, unsigned* width, unsigned* height) {
  const uint64_t bits = (uint64_t)datum;
  if (width) *width = (unsigned)(bits & 0xFFFFFFFFu);
  if (height) *height = (unsigned)(bits >> 32);
}

#endif /* ORRIN_EVENTS_H */
