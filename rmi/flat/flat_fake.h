// The recording fake flat libraries, for the tests of the GUI programs.
//
// orrin_flat_fake, pellam_flat_fake and tessel_flat_fake export every entry of
// their engine library and of its proxy library (the union; OrrinInitialize and
// PellamInitialize take the engine's owner window, which a program built against
// the proxy does not pass: ignore that argument there). A test links one of them
// in place of the real library and drives it through this API; all of them share
// the one record of this library (flat_fake).
//
// Every call is recorded with its arguments: integers, bools (0, 1), window
// handles and pointers (callback, user) as integers, texts as strings (null as
// ""), a colour as 0xRRGGBB; out-parameters are not recorded. Its outputs come
// from the results programmed for the entry: the return value first, then the
// out-parameters in order. A queued result answers one call; otherwise the set
// result answers every call; without either, an entry answers 0, false or ""
// (Initialize, Shutdown and the callback registration answer true, and
// IsInitialized 1). ReadRegistry answers what WriteRegistry (or setRegistry)
// stored for the section and key, else its default. The callback registration
// keeps the callback, which raise() calls.
//
// Threading: every function may be called from any thread. raise() calls the
// callback on the calling thread, without holding the record's lock, so the
// callback may call the fake's entries.
#pragma once

#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "flat_types.h"

#define FLAT_FAKE_API __attribute__((visibility("default")))

namespace flat_fake {

using Value = std::variant<std::int64_t, std::string>;
using Values = std::vector<Value>;

struct Call {
  std::string entry;
  Values arguments;
};

// The calls so far, in order; those of one entry; how many of one entry.
FLAT_FAKE_API std::vector<Call> calls();
FLAT_FAKE_API std::vector<Call> calls(std::string_view entry);
FLAT_FAKE_API std::size_t count(std::string_view entry);
// The arguments of the last call of the entry; nothing when it was never called.
FLAT_FAKE_API std::optional<Values> lastCall(std::string_view entry);
// Forgets the calls only.
FLAT_FAKE_API void clearCalls();
// Forgets everything: calls, results, registry values and the callback.
FLAT_FAKE_API void reset();

// Programs what the entry answers from now on, or for its next call only.
FLAT_FAKE_API void setResult(std::string_view entry, Values outputs);
FLAT_FAKE_API void queueResult(std::string_view entry, Values outputs);

// The fake registry behind ReadRegistry and WriteRegistry.
FLAT_FAKE_API void setRegistry(std::string_view section, std::string_view key, std::string_view value);
FLAT_FAKE_API std::optional<std::string> registry(std::string_view section, std::string_view key);

// Whether a callback is registered; raises an event through it as the library
// would (answers the callback's result, 0 without one).
FLAT_FAKE_API bool hasCallback();
FLAT_FAKE_API int raise(const char* event, std::intptr_t datum);

// Runs `hook` inside every later call, once the call is recorded and before
// its outputs are decoded, on the calling thread and without the record's
// lock: with raise() it reports each call the way a proxy library does
// ("InvokeSucceeded", "InvokeFailed"). An empty hook, or reset(), removes it.
FLAT_FAKE_API void setOnCall(std::function<void(const std::string& entry)> hook);

// The entries of the calls so far, in order.
inline std::vector<std::string> entries() {
  std::vector<std::string> names;
  for (const Call& call : calls()) names.push_back(call.entry);
  return names;
}

// The remote call of an entry that stands for an operation of its engine's
// interface: the operation's name, which a proxy library reports as the datum
// of "InvokeSucceeded" and "InvokeFailed", and whether the call waits for the
// engine's reply (a query) or goes one way, reported as succeeded once sent.
// Each generated fake registers those of its entries when it loads.
struct RemoteCall {
  const char* entry;
  const char* operation;
  bool waitsForReply;
};
FLAT_FAKE_API bool registerRemoteCalls(std::span<const RemoteCall> calls);
// The remote call of the entry; null for one that stands for no operation.
FLAT_FAKE_API const RemoteCall* remoteCall(std::string_view entry);

// Raises what a proxy library reports of a call of `entry` that got its reply
// (`answered`) or not: under the operation's name, and a one-way call as
// succeeded whatever became of it. An entry that stands for no operation
// reports under its own name.
inline void reportAsProxy(const std::string& entry, bool answered) {
  const RemoteCall* call = remoteCall(entry);
  const bool failed = !answered && (call == nullptr || call->waitsForReply);
  raise(failed ? "InvokeFailed" : "InvokeSucceeded",
        reinterpret_cast<std::intptr_t>(call != nullptr ? call->operation : entry.c_str()));
}

// Reports every later call as a proxy library does (reportAsProxy): the
// calls of the entries in `unanswered` (of every entry when `allUnanswered`)
// get no reply, the others theirs.
inline void reportCallsAsProxy(std::set<std::string> unanswered = {}, bool allUnanswered = false) {
  setOnCall([unanswered = std::move(unanswered), allUnanswered](const std::string& entry) {
    reportAsProxy(entry, !allUnanswered && unanswered.count(entry) == 0);
  });
}

// Answers every later call of the entry with what `answer` makes of its
// arguments, on the calling thread and without the record's lock (it may
// raise events and call entries, as a library does inside a call). A queued
// result still answers first; the answer comes before a set result. An empty
// answer, or reset(), removes it.
FLAT_FAKE_API void setAnswer(std::string_view entry, std::function<Values(const Values& arguments)> answer);

// Answers every later call of the entry with `outputs`, raising the events
// (name, datum text) inside it first, as a library does inside a call.
using Events = std::vector<std::pair<const char*, const char*>>;
inline void answerRaising(std::string_view entry, Events events, Values outputs) {
  setAnswer(entry, [events = std::move(events), outputs = std::move(outputs)](const Values&) {
    for (const auto& [event, datum] : events) raise(event, reinterpret_cast<std::intptr_t>(datum));
    return outputs;
  });
}

// Answers every later call of the entry with false, raising the events
// inside it and leaving errno at `error`, as a library's failed save does
// (nothing after the answer may touch errno: no call hook).
inline void answerFailing(std::string_view entry, Events events, int error) {
  setAnswer(entry, [events = std::move(events), error](const Values&) -> Values {
    for (const auto& [event, datum] : events) raise(event, reinterpret_cast<std::intptr_t>(datum));
    errno = error;
    return {0};
  });
}

// For the generated entries: records a call and answers its outputs.
FLAT_FAKE_API Values record(const char* entry, Values arguments);
FLAT_FAKE_API void registerCallback(UICallbackFunction callback, void* user);

// Readers of an entry's outputs (generated entries).
FLAT_FAKE_API std::int64_t integer(const Values& outputs, std::size_t index, std::int64_t fallback);
FLAT_FAKE_API std::string text(const Values& outputs, std::size_t index);
// Copies output `index` (0xRRGGBB) into a colour out-parameter (nothing for null).
FLAT_FAKE_API void copyColour(unsigned char* to, const Values& outputs, std::size_t index);
// What ReadRegistry answers: the programmed output, else the stored value, else the default.
FLAT_FAKE_API std::string registryValue(const Values& outputs, const char* section, const char* key,
                                        const char* defaultValue);
template <typename Integer>
Value integerArgument(Integer value) {
  return static_cast<std::int64_t>(value);
}
template <typename Pointer>
Value pointerArgument(Pointer p) {
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p));
}
inline Value textArgument(const char* p) { return std::string(p ? p : ""); }
inline Value colourArgument(const unsigned char* rgb) {
  return rgb ? static_cast<std::int64_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]) : std::int64_t{0};
}

// Holds every call of `entry` inside the fake until release(), as an engine
// does whose lock a rebuild or a slow device keeps; the calls then answer
// `outputs`. Released and removed at the latest when the gate goes.
class CallGate {
 public:
  explicit CallGate(std::string entry, Values outputs = {}) : _entry(std::move(entry)) {
    setAnswer(_entry, [state = _state, outputs = std::move(outputs)](const Values&) {
      std::unique_lock lock(state->mutex);
      ++state->held;
      state->changed.notify_all();
      state->changed.wait(lock, [&state] { return state->open; });
      return outputs;
    });
  }
  ~CallGate() {
    release();
    setAnswer(_entry, nullptr);
  }
  CallGate(const CallGate&) = delete;
  CallGate& operator=(const CallGate&) = delete;

  void release() {
    std::lock_guard lock(_state->mutex);
    _state->open = true;
    _state->changed.notify_all();
  }
  // Calls held so far (released ones included).
  int held() {
    std::lock_guard lock(_state->mutex);
    return _state->held;
  }
  // Waits (at most ten seconds) until `calls` calls have come; false when they did not.
  bool waitHeld(int calls) {
    std::unique_lock lock(_state->mutex);
    return _state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return _state->held >= calls; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int held = 0;
  };
  std::string _entry;
  std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace flat_fake
