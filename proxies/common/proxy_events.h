// What every proxy object adds to its stub: the program's UI callback, to
// which each remote call reports its outcome inside the call, before a
// query's result is decoded, and a count of the calls that got no answer, by
// which the settings procedures ask again or stop.
//
// Threading: a proxy library is called from one thread at a time (the
// program's GUI thread); reports come on that thread, inside the call.
#pragma once

#include <chrono>
#include <functional>

#include "flat_types.h"
#include "koString.h"

namespace proxies {

inline constexpr const char* kInvokeSucceeded = "InvokeSucceeded";
inline constexpr const char* kInvokeFailed = "InvokeFailed";
inline constexpr const char* kSettingNotApplied = "SettingNotApplied";

class ProxyEvents {
 public:
  void setCallback(UICallbackFunction callback, void* user);

  // One call's outcome: "InvokeSucceeded" or "InvokeFailed" with the
  // operation's name as datum (null for an empty name), when a callback is
  // set. `name` lives as long as the library: the stubs' operation names and
  // the proxies' pseudo-operation names are statics, so the datum stays valid
  // for as long as a callback may keep it.
  void report(const koString& name, bool succeeded);
  // A value of a settings file the engine did not take, though it answered:
  // "SettingNotApplied" with the key as datum (valid during the call).
  void notApplied(const koString& key);

  // Calls that got no answer so far.
  unsigned long failures() const { return _failures; }

 private:
  UICallbackFunction _callback = nullptr;
  void* _user = nullptr;
  unsigned long _failures = 0;
};

// After a call that moved the remote-control channel (group or time to
// live): the engine's skeleton moves its own channel only once it has carried
// the call out, so for a moment nobody listens there and a call sent at once
// is lost. Asks `probe` (a query) until one is answered or `limit` passed;
// true when answered. Every probe is reported as any call.
inline constexpr std::chrono::milliseconds kMoveLimit{2000};
bool awaitAnswer(const ProxyEvents& events, const std::function<void()>& probe, std::chrono::milliseconds limit);

}  // namespace proxies
