/*
 * Formats into a 256-byte buffer, truncating, and posts at most 240 characters as an Info line.
 */
#include "loudplot_notify.h"

#include <cstdarg>
#include <cstdio>

#include "log.h"

void loudplotNotify(const char* format, ...) {
  char message[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  platform::log::post(platform::log::Info, "%.240s", message);
}
