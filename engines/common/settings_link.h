// An engine as a settings-file procedure reaches it through its interface
// (OrrinIf, PellamIf): the engine itself, or a proxy, where every query and
// setter is a remote call. Every query goes through ask, every setter through
// tell. A query that got no answer is asked again, a few times; once one
// stays unanswered, ask answers empty values without calling and tell does
// nothing, so the procedure runs on to its end without another remote call,
// and no setter is built from a value that never came.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace engines {

// How many calls went unanswered so far; empty: none ever (the engine's own).
using Unanswered = std::function<unsigned long()>;

// A lost request or reply costs one more query, not the whole procedure.
inline constexpr int kQueryAttempts = 3;

template <typename Interface>
class SettingsLink {
 public:
  SettingsLink(Interface& engine, const Unanswered& unanswered) : _engine(engine), _unanswered(unanswered) {}

  template <typename Query>
  auto ask(Query query) -> std::decay_t<decltype(query(std::declval<Interface&>()))> {
    using Value = std::decay_t<decltype(query(_engine))>;
    if (_stopped) return Value{};
    for (int attempt = 0; attempt < kQueryAttempts; ++attempt) {
      const unsigned long before = _unanswered ? _unanswered() : 0;
      Value value = query(_engine);
      if (!_unanswered || _unanswered() == before) return value;
    }
    _stopped = true;
    return Value{};
  }
  template <typename Set>
  void tell(Set set) {
    if (!_stopped) set(_engine);
  }
  // A query went unanswered at every attempt.
  bool stopped() const { return _stopped; }

 private:
  Interface& _engine;
  const Unanswered& _unanswered;
  bool _stopped = false;
};

}  // namespace engines
