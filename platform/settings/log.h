// The process's one logging path. A diagnostic line is "<level name> : <message>"
// and a line end, written to one process-wide destination: standard error,
// "errorlog.txt" in the current directory (opened for appending and closed
// again for every line), or the system log at LOG_DEBUG under the program's name
// (the default). koNotify posts through it; it lives in the shared runtime
// library (vz_runtime), so every library, plug-in and program writes to the one
// destination. No lock: lines from several threads may interleave.
#pragma once

#include <string_view>

namespace platform::log {

// koNotify's levels and outputs, value for value. Plain ints, so that any
// number is a value: an unknown level is named "[Unknown]", an unknown
// destination writes nothing.
enum Level : int { Error = 0, Warn = 1, Notice = 2, Info = 3, Fatal = 4, Debug = 5 };
enum Destination : int { StandardError = 0, LogFile = 1, SystemLog = 2 };

void setDestination(Destination destination);
Destination destination();

// The opening of a line: the level's name and " : ".
const char* linePrefix(int level);

// Writes a whole line (without its line end) to the destination.
void writeLine(std::string_view line);

// The line of a message at a level.
void write(int level, std::string_view message);
// Formats as printf does, without a length limit.
void post(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// At a C boundary, inside the catch block: logs what was caught, "<entry>:
// <what()>" or "<entry>: unknown exception", at level Error, once per entry and
// exception type, so that a peer repeating a failing call cannot flood the log.
void caught(const char* entry) noexcept;

// Tests: a sink that takes every line (without its line end) in place of the
// destination; null restores the destination. Returns the previous sink.
using Sink = void (*)(std::string_view line);
Sink setSink(Sink sink);
// Tests: forgets what caught has logged, so that each kind is logged again.
void forgetCaught();

}  // namespace platform::log
