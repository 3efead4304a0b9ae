#include "koNotify.h"

#include <cstdarg>
#include <string>

#include "log.h"
#include "src/text_helpers.h"

// The level names, the destination and the writing are the process's logging
// helper's; what koNotify keeps is its formatting and the 255-byte line.

namespace {

constexpr std::size_t kLineBufferSize = 256;

}  // namespace

void koNotify::setOutput(OutputEnum output) {
  platform::log::setDestination(static_cast<platform::log::Destination>(output));
}

koNotify::OutputEnum koNotify::getOutput() { return static_cast<OutputEnum>(platform::log::destination()); }

void koNotify::post(LevelEnum level, const char* format, ...) {
  char message[kLineBufferSize];
  va_list args;
  va_start(args, format);
  ko::detail::formatInto(message, sizeof message, format, args);
  va_end(args);
  std::string line = platform::log::linePrefix(level);
  line += message;
  // The line with its line end stays within 255 bytes.
  line.resize(ko::detail::cutLength(line.data(), line.size(), kLineBufferSize - 2));
  platform::log::writeLine(line);
}

void koNotify::post(LevelEnum level, const koString& message) {
  platform::log::write(level, message.c_str() ? message.c_str() : "");
}
