/*
 * Keeps one process-wide record, guarded by a mutex, of every call to the fake entries, together
 * with what each entry is programmed to answer, a fake registry and the registered callback. A
 * separate table of remote calls lives beside it. Generated entries go through record(), which
 * chooses the outputs while holding the lock and then runs any computed answer and the call hook
 * outside it. The readers at the end decode those outputs by index and fall back to a default.
 */
#include "flat_fake.h"

#include <map>
#include <mutex>
#include <utility>

namespace flat_fake {
namespace {

// The transparent std::less<> comparators let the lookups in record() and setAnswer() search by
// string_view without building a std::string; in `queued` the front element answers the next call.
struct Record {
  std::mutex lock;
  std::vector<Call> calls;
  std::map<std::string, Values, std::less<>> results;
  std::map<std::string, std::vector<Values>, std::less<>> queued;
  std::map<std::pair<std::string, std::string>, std::string> registry;
  UICallbackFunction callback = nullptr;
  void* user = nullptr;
  std::function<void(const std::string&)> onCall;
  std::map<std::string, std::function<Values(const Values&)>, std::less<>> answers;
};

// A function-local static, built on first use and kept for the life of the process, so every fake
// library linked in shares this one record.
Record& theRecord() {
  static Record record;
  return record;
}

// The generated fakes' remote calls, by entry; kept over reset().
struct RemoteCalls {
  std::mutex lock;
  std::map<std::string, RemoteCall, std::less<>> byEntry;
};

RemoteCalls& theRemoteCalls() {
  static RemoteCalls calls;
  return calls;
}

}  // namespace

// Returns a copy taken under the lock, so the caller can walk it while other threads keep
// recording.
std::vector<Call> calls() {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.calls;
}

std::vector<Call> calls(std::string_view entry) {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<Call> out;
  for (const Call& c : r.calls)
    if (c.entry == entry) out.push_back(c);
  return out;
}

// Copies the matching calls just to count them, so it costs a pass over all calls.
std::size_t count(std::string_view entry) { return calls(entry).size(); }

std::optional<Values> lastCall(std::string_view entry) {
  std::vector<Call> found = calls(entry);
  if (found.empty()) return std::nullopt;
  // Moves out of the local copy; the record itself is not touched.
  return std::move(found.back().arguments);
}

void clearCalls() {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  r.calls.clear();
}

void reset() {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  r.calls.clear();
  r.results.clear();
  r.queued.clear();
  r.registry.clear();
  r.callback = nullptr;
  r.user = nullptr;
  r.onCall = nullptr;
  r.answers.clear();
}

void setResult(std::string_view entry, Values outputs) {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  r.results[std::string(entry)] = std::move(outputs);
}

void queueResult(std::string_view entry, Values outputs) {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  r.queued[std::string(entry)].push_back(std::move(outputs));
}

void setRegistry(std::string_view section, std::string_view key, std::string_view value) {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  r.registry[{std::string(section), std::string(key)}] = std::string(value);
}

std::optional<std::string> registry(std::string_view section, std::string_view key) {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  auto found = r.registry.find({std::string(section), std::string(key)});
  if (found == r.registry.end()) return std::nullopt;
  return found->second;
}

bool hasCallback() {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  return r.callback != nullptr;
}

// Copies the callback and user under the lock and calls outside it: the mutex is not recursive, so
// a callback that calls a fake entry would otherwise deadlock.
int raise(const char* event, std::intptr_t datum) {
  UICallbackFunction callback = nullptr;
  void* user = nullptr;
  {
    Record& r = theRecord();
    std::lock_guard<std::mutex> guard(r.lock);
    callback = r.callback;
    user = r.user;
  }
  return callback ? callback(event, datum, user) : 0;
}

void setOnCall(std::function<void(const std::string& entry)> hook) {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  r.onCall = std::move(hook);
}

void setAnswer(std::string_view entry, std::function<Values(const Values& arguments)> answer) {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  if (answer)
    r.answers[std::string(entry)] = std::move(answer);
  else if (auto found = r.answers.find(entry); found != r.answers.end())
    r.answers.erase(found);
}

// The outputs come from the first match in this order: queued, then answer, then set result, then
// empty. For example, with two queued results and a set result, calls one and two take the queued
// ones in turn and call three takes the set result.
Values record(const char* entry, Values arguments) {
  Values outputs;
  // Local copies, so a hook or answer replaced during this call does not affect it.
  std::function<void(const std::string&)> onCall;
  std::function<Values(const Values&)> answer;
  {
    Record& r = theRecord();
    std::lock_guard<std::mutex> guard(r.lock);
    onCall = r.onCall;
    // A queue drained to empty stays in the map and falls through to the answer or the set result.
    if (auto queued = r.queued.find(std::string_view(entry)); queued != r.queued.end() && !queued->second.empty()) {
      outputs = std::move(queued->second.front());
      queued->second.erase(queued->second.begin());
    } else if (auto found = r.answers.find(std::string_view(entry)); found != r.answers.end()) {
      answer = found->second;
    } else if (auto set = r.results.find(std::string_view(entry)); set != r.results.end()) {
      outputs = set->second;
    }
    // When an answer exists, the arguments are copied rather than moved, because the answer still
    // needs them after the lock is left.
    r.calls.push_back({entry, answer ? arguments : std::move(arguments)});
  }
  if (answer) outputs = answer(arguments);
  if (onCall) onCall(entry);
  return outputs;
}

bool registerRemoteCalls(std::span<const RemoteCall> calls) {
  RemoteCalls& known = theRemoteCalls();
  std::lock_guard<std::mutex> guard(known.lock);
  // A later registration of the same entry replaces the earlier one.
  for (const RemoteCall& call : calls) known.byEntry.insert_or_assign(call.entry, call);
  return true;
}

const RemoteCall* remoteCall(std::string_view entry) {
  RemoteCalls& known = theRemoteCalls();
  std::lock_guard<std::mutex> guard(known.lock);
  const auto found = known.byEntry.find(entry);
  // The pointer outlives the lock because nothing erases entries from this map.
  return found != known.byEntry.end() ? &found->second : nullptr;
}

void registerCallback(UICallbackFunction callback, void* user) {
  Record& r = theRecord();
  std::lock_guard<std::mutex> guard(r.lock);
  r.callback = callback;
  r.user = user;
}

// Answers the fallback when the index is past the end or the value there is a string.
std::int64_t integer(const Values& outputs, std::size_t index, std::int64_t fallback) {
  if (index >= outputs.size()) return fallback;
  if (const auto* n = std::get_if<std::int64_t>(&outputs[index])) return *n;
  return fallback;
}

std::string text(const Values& outputs, std::size_t index) {
  if (index >= outputs.size()) return {};
  if (const auto* s = std::get_if<std::string>(&outputs[index])) return *s;
  // An integer output is given as decimal text; 42 gives "42".
  return std::to_string(std::get<std::int64_t>(outputs[index]));
}

void copyColour(unsigned char* to, const Values& outputs, std::size_t index) {
  if (!to) return;
  // For example, 0x102030 gives {0x10, 0x20, 0x30}; a missing or text output gives black.
  const std::int64_t rgb = integer(outputs, index, 0);
  to[0] = static_cast<unsigned char>(rgb >> 16);
  to[1] = static_cast<unsigned char>(rgb >> 8);
  to[2] = static_cast<unsigned char>(rgb);
}

std::string registryValue(const Values& outputs, const char* section, const char* key,
                          const char* defaultValue) {
  // Any programmed output overrides the stored value, even an integer one, which then reads as
  // decimal text; a null section or key is looked up as "".
  if (!outputs.empty()) return text(outputs, 0);
  if (auto stored = registry(section ? section : "", key ? key : "")) return *stored;
  return defaultValue ? defaultValue : "";
}

}  // namespace flat_fake
