// Records what an engine raises through its UI callback, and answers
// "AddMediaReceiver" with the panel the test chose for the address.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "flat_types.h"

namespace tesseltest {

class EventLog {
 public:
  struct Event {
    std::string name;
    intptr_t datum;         // the index for the index events, else 0
    std::string address;    // "AddMediaReceiver": the address it carried
    std::string key;        // "SettingNotApplied": the key it carried
    std::thread::id thread;
  };

  // The UI callback; `user` is the log.
  static int callback(const char* event, intptr_t datum, void* user);

  // The panel window handed back for each added address (none: 0).
  void setPanels(std::function<HWND(const std::string& address)> panels);
  // Runs on the raising thread before the event is recorded (tests that call
  // the engine back from a handler).
  void setHandler(std::function<void(const Event&)> handler);

  std::vector<Event> events() const;
  std::vector<std::string> names() const;
  // The keys of the "SettingNotApplied" events, in order.
  std::vector<std::string> notApplied() const;
  // Events of that name (and datum, unless -1).
  int count(const std::string& name, intptr_t datum = -1) const;
  bool waitFor(const std::string& name, intptr_t datum, int atLeast,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  void clear();

 private:
  mutable std::mutex _mutex;
  mutable std::condition_variable _changed;
  std::vector<Event> _events;                               // _mutex
  std::function<HWND(const std::string&)> _panels;          // _mutex; called without it
  std::function<void(const Event&)> _handler;               // _mutex; called without it
};

}  // namespace tesseltest
