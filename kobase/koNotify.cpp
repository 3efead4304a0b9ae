#include "koNotify.h"

#include <syslog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "src/text_helpers.h"

namespace {

constexpr std::size_t kLineBufferSize = 256;
constexpr const char* kLogFileName = "errorlog.txt";

std::atomic<int> gOutput{koNotify::SystemLog};

// The line's opening: the level name and " : ".
const char* linePrefix(int level) {
  switch (level) {
    case koNotify::Error: return "[Error] : ";
    case koNotify::Warn: return "[Warn] : ";
    case koNotify::Notice: return "[Notice] : ";
    case koNotify::Info: return "[Info] : ";
    case koNotify::Fatal: return "[Fatal] : ";
    case koNotify::Debug: return "[Debug] : ";
    default: return "[Unknown] : ";
  }
}

void writeLine(const std::string& line) {
  switch (gOutput.load(std::memory_order_relaxed)) {
    case koNotify::StandardError:
      std::fprintf(stderr, "%s\n", line.c_str());
      break;
    case koNotify::LogFile:
      if (FILE* file = std::fopen(kLogFileName, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
      }
      break;
    case koNotify::SystemLog:
      syslog(LOG_USER | LOG_DEBUG, "%s", line.c_str());
      break;
    default:
      break;
  }
}

}  // namespace

void koNotify::setOutput(OutputEnum output) { gOutput.store(output, std::memory_order_relaxed); }

koNotify::OutputEnum koNotify::getOutput() { return static_cast<OutputEnum>(gOutput.load(std::memory_order_relaxed)); }

void koNotify::post(LevelEnum level, const char* format, ...) {
  char message[kLineBufferSize];
  va_list args;
  va_start(args, format);
  ko::detail::formatInto(message, sizeof message, format, args);
  va_end(args);
  std::string line = linePrefix(level);
  line += message;
  // The line with its line end stays within 255 bytes.
  line.resize(ko::detail::cutLength(line.data(), line.size(), kLineBufferSize - 2));
  writeLine(line);
}

void koNotify::post(LevelEnum level, const koString& message) {
  std::string line = linePrefix(level);
  if (message.c_str()) line += message.c_str();
  writeLine(line);
}
