/*
 * Each report counts a failure before checking for a callback, so the count that awaitAnswer and
 * the settings procedures read works with no callback set. awaitAnswer repeats the probe until one
 * run adds no failure or the limit passes; being a do-while, it probes once even with a zero
 * limit. A name or key is passed to the callback as a pointer in the integer datum.
 */
#include "proxy_events.h"

#include <cstdint>

#include "koNotify.h"

namespace proxies {

void ProxyEvents::setCallback(UICallbackFunction callback, void* user) {
  _callback = callback;
  _user = user;
}

void ProxyEvents::report(const koString& name, bool succeeded) {
  if (!succeeded) ++_failures;
  if (!_callback) return;
  const char* text = name.isEmpty() ? nullptr : name.c_str();
  _callback(succeeded ? kInvokeSucceeded : kInvokeFailed, reinterpret_cast<std::intptr_t>(text), _user);
}

void ProxyEvents::notApplied(const koString& key) {
  const char* text = key.isEmpty() ? "" : key.c_str();
  koNotify::post(koNotify::Warn, "settings file: the engine did not take %s", text);
  if (_callback) _callback(kSettingNotApplied, reinterpret_cast<std::intptr_t>(text), _user);
}

bool awaitAnswer(const ProxyEvents& events, const std::function<void()>& probe, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    const unsigned long before = events.failures();
    probe();
    if (events.failures() == before) return true;
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace proxies
