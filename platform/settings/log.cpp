/*
 * Sends every line to the test sink when one is set, else to the destination read afresh for each
 * line. write puts the level name in front, post formats into a string of exactly the needed size,
 * and caught logs an exception only for an entry and type it has not logged before.
 */
#include "log.h"

#include <cxxabi.h>
#include <syslog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>

namespace platform::log {
namespace {

constexpr const char* kLogFileName = "errorlog.txt";
// Entries times exception types is small; past this nothing more is logged.
constexpr std::size_t kMostCaughtKinds = 256;

std::atomic<int> gDestination{SystemLog};
std::atomic<Sink> gSink{nullptr};

// What caught has logged: "<entry>\n<mangled type name>".
std::mutex gCaughtLock;
std::set<std::string> gCaught;  // guarded by gCaughtLock

}  // namespace

void setDestination(Destination destination) { gDestination.store(destination, std::memory_order_relaxed); }

Destination destination() { return static_cast<Destination>(gDestination.load(std::memory_order_relaxed)); }

const char* linePrefix(int level) {
  switch (level) {
    case Error: return "[Error] : ";
    case Warn: return "[Warn] : ";
    case Notice: return "[Notice] : ";
    case Info: return "[Info] : ";
    case Fatal: return "[Fatal] : ";
    case Debug: return "[Debug] : ";
    default: return "[Unknown] : ";
  }
}

void writeLine(std::string_view line) {
  // acquire pairs with the acq_rel exchange in setSink, so a sink installed on another thread is
  // seen ready to call.
  if (const Sink sink = gSink.load(std::memory_order_acquire)) {
    sink(line);
    return;
  }
  const int length = static_cast<int>(line.size());
  switch (gDestination.load(std::memory_order_relaxed)) {
    case StandardError:
      std::fprintf(stderr, "%.*s\n", length, line.data());
      break;
    case LogFile:
      if (FILE* file = std::fopen(kLogFileName, "a")) {
        std::fprintf(file, "%.*s\n", length, line.data());
        std::fclose(file);
      }
      break;
    case SystemLog:
      syslog(LOG_USER | LOG_DEBUG, "%.*s", length, line.data());
      break;
    default:
      break;
  }
}

void write(int level, std::string_view message) {
  std::string line = linePrefix(level);
  line += message;
  writeLine(line);
}

void post(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first pass only measures: with a null buffer, vsnprintf returns the length needed. It uses
  // up args, so the second pass formats from the copy in again.
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A format error (a negative length) or empty output gives an empty message, which is still
  // written with its prefix. For "%d" with 42, length is 2 and the write may use 3 bytes, the last
  // being the terminator slot std::string keeps.
  std::string message(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, again);
  va_end(again);
  write(level, message);
}

void caught(const char* entry) noexcept {
  if (!std::current_exception()) return;
  try {
    const std::type_info* type = abi::__cxa_current_exception_type();
    std::string what = "unknown exception";
    try {
      // Rethrowing is how what() is reached; a type not derived from std::exception keeps "unknown
      // exception".
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    {
      std::string kind = entry ? entry : "";
      kind += '\n';
      kind += type ? type->name() : "";
      std::lock_guard guard(gCaughtLock);
      // Once 256 keys are stored, every further kind is dropped unlogged, new ones included.
      if (gCaught.size() >= kMostCaughtKinds || !gCaught.insert(std::move(kind)).second) return;
    }
    post(Error, "%s: %s", entry ? entry : "?", what.c_str());
  } catch (...) {
    // Out of memory while logging: the line is dropped.
  }
}

Sink setSink(Sink sink) { return gSink.exchange(sink, std::memory_order_acq_rel); }

void forgetCaught() {
  std::lock_guard guard(gCaughtLock);
  gCaught.clear();
}

}  // namespace platform::log
