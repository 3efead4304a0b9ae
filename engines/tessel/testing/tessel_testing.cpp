#include "tessel_testing.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace tesseltest {

bool registerModules() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    // The leak checker stays out of the tool: what the system libraries of
    // the modules it loads keep is not the test's business.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string command = std::string("ASAN_OPTIONS='") + (asan ? asan : "") + ":detect_leaks=0' '" +
                                VZ_REGISTER_TOOL + "' '" + VZ_BIN_DIR + "' > /dev/null 2>&1";
    registered = std::system(command.c_str()) == 0;
  });
  return registered;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

}  // namespace tesseltest
