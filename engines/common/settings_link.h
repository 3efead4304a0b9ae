// An engine as a settings-file procedure reaches it through its interface
// (OrrinIf, PellamIf): the engine itself, or a proxy, where every query and
// setter is a remote call. Every query goes through ask, every setter through
// tell. Once a query went unanswered, ask answers empty values without
// calling and tell does nothing, so the procedure runs on to its end without
// another remote call, and no setter is built from a value that never came.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace engines {

// Whether every query so far got its answer; empty: always (the engine's own).
using Answered = std::function<bool()>;

template <typename Interface>
class SettingsLink {
 public:
  SettingsLink(Interface& engine, const Answered& answered) : _engine(engine), _answered(answered) {}

  template <typename Query>
  auto ask(Query query) -> std::decay_t<decltype(query(std::declval<Interface&>()))> {
    using Value = std::decay_t<decltype(query(_engine))>;
    if (_stopped) return Value{};
    Value value = query(_engine);
    if (_answered && !_answered()) {
      _stopped = true;
      return Value{};
    }
    return value;
  }
  template <typename Set>
  void tell(Set set) {
    if (!_stopped) set(_engine);
  }
  // A query went unanswered.
  bool stopped() const { return _stopped; }

 private:
  Interface& _engine;
  const Answered& _answered;
  bool _stopped = false;
};

}  // namespace engines
