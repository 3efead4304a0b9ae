// How the generated forwarding entries of a flat interface reach their object:
// the engine object in an engine library, the proxy object in a proxy library.
// The library binds the object in its Initialize and unbinds it in Shutdown;
// both come from the host's thread, never while another thread is inside an
// entry. Each entry then calls its operation under the lock given with the object
// (the engine lock; null for none) and converts the result inside it, so a text
// that the engine may change is copied before the lock is left. Unbound, or when
// the operation throws, an entry answers its fallback (0, false, an empty text)
// and leaves out-parameters untouched: no exception leaves the library. What an
// entry caught is logged under its name, once per kind.
#pragma once

#include <mutex>

#include "koCriticalSection.h"
#include "log.h"

namespace flat {

// Runs an entry's work at the C boundary: when it throws, the entry answers
// its fallback and logs what it caught under its name, once per kind.
template <typename Result, typename Work>
Result guard(const char* entry, Result fallback, Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    platform::log::caught(entry);
    return fallback;
  }
}
template <typename Work>
void guard(const char* entry, Work&& work) noexcept {
  try {
    work();
  } catch (...) {
    platform::log::caught(entry);
  }
}

template <typename Target>
class Binding {
 public:
  void bind(Target* target, const koCriticalSection* lock) {
    _target = target;
    _lock = target ? lock : nullptr;
  }
  Target* target() const { return _target; }

  template <typename Result, typename Call>
  Result call(const char* entry, Result fallback, Call&& call) const {
    const Held held = enter();
    if (!_target) return fallback;
    return guard(entry, fallback, [&] { return call(*_target); });
  }
  template <typename Call>
  void call(const char* entry, Call&& call) const {
    const Held held = enter();
    if (_target) guard(entry, [&] { call(*_target); });
  }

 private:
  using Held = std::unique_lock<const koCriticalSection>;
  Held enter() const { return _lock ? Held(*_lock) : Held(); }

  Target* _target = nullptr;                 // host thread
  const koCriticalSection* _lock = nullptr;  // host thread
};

}  // namespace flat
