/*
 * Records what the engine raises and lets tests wait on it. callback copies the panel and handler
 * functions under _mutex and calls them without it. That lets a handler call back into the engine,
 * or replace itself, without blocking on the log. Each entry is stored afterwards and waiters are
 * woken. All queries work on a copy of _events taken under the lock.
 */
#include "event_log.h"

namespace tesseltest {

int EventLog::callback(const char* event, intptr_t datum, void* user) {
  auto* log = static_cast<EventLog*>(user);
  std::function<HWND(const std::string&)> panels;
  std::function<void(const Event&)> handler;
  {
    std::lock_guard<std::mutex> guard(log->_mutex);
    panels = log->_panels;
    handler = log->_handler;
  }
  // A null event name is recorded as an empty string.
  Event entry{event ? event : "", datum, "", "", std::this_thread::get_id()};
  if (entry.name == "AddMediaReceiver") {
    // For this event the datum is the address of an AddMediaReceiverInfo. The chosen panel is
    // written back into its window field, and the datum is zeroed so no pointer value is recorded.
    auto* info = reinterpret_cast<AddMediaReceiverInfo*>(datum);
    entry.address = info->address ? info->address : "";
    entry.datum = 0;
    if (panels) info->window = panels(entry.address);
  } else if (entry.name == "SettingNotApplied") {
    // The datum is the key's C string; it is copied into `key` and zeroed.
    entry.key = datum != 0 ? reinterpret_cast<const char*>(datum) : "";
    entry.datum = 0;
  }
  // The handler ends before the entry is stored, so waitFor on that event returns only after the
  // handler ran.
  if (handler) handler(entry);
  {
    std::lock_guard<std::mutex> guard(log->_mutex);
    log->_events.push_back(entry);
  }
  log->_changed.notify_all();
  return 0;
}

void EventLog::setPanels(std::function<HWND(const std::string&)> panels) {
  std::lock_guard<std::mutex> guard(_mutex);
  _panels = std::move(panels);
}

void EventLog::setHandler(std::function<void(const Event&)> handler) {
  std::lock_guard<std::mutex> guard(_mutex);
  _handler = std::move(handler);
}

std::vector<EventLog::Event> EventLog::events() const {
  std::lock_guard<std::mutex> guard(_mutex);
  return _events;
}

std::vector<std::string> EventLog::names() const {
  std::vector<std::string> names;
  for (const Event& event : events()) names.push_back(event.name);
  return names;
}

std::vector<std::string> EventLog::notApplied() const {
  std::vector<std::string> keys;
  for (const Event& event : events())
    if (event.name == "SettingNotApplied") keys.push_back(event.key);
  return keys;
}

int EventLog::count(const std::string& name, intptr_t datum) const {
  int n = 0;
  // A negative datum matches every datum, as in count("ResizePanel") with its default of -1.
  for (const Event& event : events()) n += event.name == name && (datum < 0 || event.datum == datum);
  return n;
}

bool EventLog::waitFor(const std::string& name, intptr_t datum, int atLeast, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> guard(_mutex);
  // The predicate recounts the whole log on each wake, so events removed by clear() no longer
  // count. It returns false if the limit passes first.
  return _changed.wait_for(guard, limit, [&] {
    int n = 0;
    for (const Event& event : _events) n += event.name == name && (datum < 0 || event.datum == datum);
    return n >= atLeast;
  });
}

void EventLog::clear() {
  std::lock_guard<std::mutex> guard(_mutex);
  _events.clear();
}

}  // namespace tesseltest
