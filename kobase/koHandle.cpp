/*
 * Closes a held descriptor once, then marks it as InvalidHandle.
 */
#include "koHandle.h"

#include <unistd.h>

koHandle::~koHandle() { close(); }

void koHandle::close() {
  if (!isValid()) return;
  ::close(_handle);
  _handle = InvalidHandle;
}
