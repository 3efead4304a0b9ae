/*
 * Closes any held descriptor, on destruction or on request, and leaves -1 so a later close does
 * nothing.
 */
#include "zehandle.h"

#include <unistd.h>

zeHandle::~zeHandle() { close(); }

void zeHandle::close() {
  if (_handle >= 0) ::close(_handle);
  _handle = -1;
}
