// Takes the logging helper's lines for the length of a scope, in place of the
// process's destination; what was caught before is forgotten, so that each
// kind is logged again whatever ran before in the process.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log.h"

class LogCapture {
 public:
  LogCapture() : _previous(platform::log::setSink(&take)) {
    platform::log::forgetCaught();
    std::lock_guard guard(lock());
    taken().clear();
  }
  ~LogCapture() { platform::log::setSink(_previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines taken since the last call.
  std::vector<std::string> lines() {
    std::lock_guard guard(lock());
    return std::exchange(taken(), {});
  }

 private:
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& taken() {
    static std::vector<std::string> t;
    return t;
  }
  static void take(std::string_view line) {
    std::lock_guard guard(lock());
    taken().emplace_back(line);
  }

  platform::log::Sink _previous;
};
