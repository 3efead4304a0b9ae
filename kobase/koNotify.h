// One diagnostic line per call, "<level> : <message>", to one process-wide
// destination: standard error, "errorlog.txt" in the current directory, or
// the system log (LOG_DEBUG, under the program's name; the default). The
// destination and the writing are the process's logging helper's (log.h).
#pragma once

#include "kobase_export.h"
#include "koString.h"

class KO_API koNotify {
 public:
  // Based on int so that any number is a value: unknown levels print as "Unknown",
  // unknown outputs print nothing.
  enum LevelEnum : int { Error = 0, Warn = 1, Notice = 2, Info = 3, Fatal = 4, Debug = 5 };
  enum OutputEnum : int { StandardError = 0, LogFile = 1, SystemLog = 2 };

  static void setOutput(OutputEnum output);
  static OutputEnum getOutput();

  // Formats as printf does; the line is cut to 255 bytes.
  static void post(LevelEnum level, const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A ready message, without a length limit.
  static void post(LevelEnum level, const koString& message);
};
