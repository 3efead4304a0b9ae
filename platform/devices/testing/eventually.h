// Polling for what an X server shows a little after it was asked.
#pragma once

#include <chrono>
#include <thread>

namespace platform::devices::testing {

// Polls `check` every 10 ms until it holds or two seconds pass.
template <class F>
bool eventually(F check) {
  using namespace std::chrono_literals;
  for (auto end = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(10ms))
    if (check()) return true;
  return check();
}

}  // namespace platform::devices::testing
