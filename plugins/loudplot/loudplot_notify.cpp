#include "loudplot_notify.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>

void loudplotNotify(const char* format, ...) {
  char message[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  syslog(LOG_USER | LOG_DEBUG, "[Info] : %.240s", message);
}
