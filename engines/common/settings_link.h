// An engine as a settings-file procedure reaches it through its interface
// (OrrinIf, PellamIf): the engine itself, or a proxy, where every query and
// setter is a remote call. Every query goes through ask, every setter through
// tell or apply. A query that got no answer is asked again, a few times; once
// one stays unanswered (or the procedure ran out of time), ask answers empty
// values without calling and tell does nothing, so the procedure runs on to
// its end without another remote call, and no setter is built from a value
// that never came.
//
// A setter sent over the network is a one-way call that nothing confirms: a
// proxy that confirms (LinkOptions::confirm) reads each value it sent back
// and sends it again while the engine holds another (apply).
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <type_traits>
#include <utility>

#include "koString.h"

namespace engines {

// How many calls went unanswered so far; empty: none ever (the engine's own).
using Unanswered = std::function<unsigned long()>;

// A lost request or reply costs one more query, not the whole procedure.
inline constexpr int kQueryAttempts = 3;
// A value not held after it was sent is sent again at most this often, the
// pause before each look twice the one before: a setter the engine carries
// out on its work thread shows only once that thread got to it.
inline constexpr int kResends = 5;
inline constexpr std::chrono::milliseconds kFirstResendPause{20};

// How a procedure reaches the engine; the defaults: the engine itself.
struct LinkOptions {
  Unanswered unanswered;
  int queryAttempts = kQueryAttempts;
  // Read every value sent back and send it again while the engine holds
  // another; one still not held is told to notApplied (its key).
  bool confirm = false;
  std::function<void(const koString& key)> notApplied;
  // No call from then on: the procedure stops as at an unanswered query.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

template <typename Interface>
class SettingsLink {
 public:
  SettingsLink(Interface& engine, const LinkOptions& options) : _engine(engine), _options(options) {}
  SettingsLink(Interface& engine, const Unanswered& unanswered) : SettingsLink(engine, optionsOf(unanswered)) {}
  SettingsLink(const SettingsLink&) = delete;
  SettingsLink& operator=(const SettingsLink&) = delete;

  template <typename Query>
  auto ask(Query query) -> std::decay_t<decltype(query(std::declval<Interface&>()))> {
    using Value = std::decay_t<decltype(query(_engine))>;
    if (!going()) return Value{};
    const Unanswered& unanswered = _options.unanswered;
    for (int attempt = 0; attempt < _options.queryAttempts && going(); ++attempt) {
      const unsigned long before = unanswered ? unanswered() : 0;
      Value value = query(_engine);
      if (!unanswered || unanswered() == before) return value;
    }
    _stopped = true;
    return Value{};
  }
  template <typename Set>
  void tell(Set set) {
    if (going()) set(_engine);
  }

  // Sends the setter; when confirming, reads the value back until the engine
  // holds it (`holds`, which asks through this link), sending again while it
  // does not. False for a value never held (told to notApplied under `key`,
  // read once that was settled: a `holds` may name the part that differed),
  // or once stopped.
  template <typename Set, typename Holds>
  bool apply(const koString& key, Set set, Holds holds) {
    tell(set);
    return !_options.confirm ? going() : confirm(key, set, holds);
  }
  // The same for a setter that went out before: looks first.
  template <typename Set, typename Holds>
  bool confirm(const koString& key, Set set, Holds holds) {
    auto pause = kFirstResendPause;
    for (int resend = 0;; ++resend, pause *= 2) {
      const bool held = holds();
      if (_stopped) return false;
      if (held) return true;
      if (resend == kResends || !going()) break;
      tell(set);
      std::this_thread::sleep_for(pause);
    }
    notHeld(key);
    return false;
  }

  // Whether values sent are read back (a proxy's load).
  bool confirming() const { return _options.confirm; }
  // A value the engine still does not hold after the procedure's own resends:
  // told to notApplied under `key`, unless the procedure stopped.
  void notHeld(const koString& key) {
    if (!going()) return;
    _incomplete = true;
    if (_options.notApplied) _options.notApplied(key);
  }

  // A query went unanswered at every attempt, or the time ran out.
  bool stopped() const { return _stopped; }
  // Neither stopped nor left a value the engine did not hold.
  bool complete() const { return !_stopped && !_incomplete; }

 private:
  static LinkOptions optionsOf(const Unanswered& unanswered) {
    LinkOptions options;
    options.unanswered = unanswered;
    return options;
  }
  bool going() {
    if (!_stopped && std::chrono::steady_clock::now() >= _options.deadline) _stopped = true;
    return !_stopped;
  }

  Interface& _engine;
  const LinkOptions _options;
  bool _stopped = false;
  bool _incomplete = false;
};

}  // namespace engines
