// What the proxy tests share: the events a proxy raises, settings files as
// key-value tables, a scratch folder, the registered plug-ins (waiting on a
// condition: eventually, in netns_test.h; what a library exports:
// exportedFunctions, in command_lines.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace proxytest {

// The UI callback's events in order, as "InvokeSucceeded getCaption". The
// callback runs inside the proxy's calls, on the test's thread.
class InvokeLog {
 public:
  // Register with the proxy's set-callback entry, this log as user pointer.
  static int callback(const char* event, std::intptr_t datum, void* user);

  const std::vector<std::string>& events() const { return _events; }
  // What the events of that name named, in order ("SettingNotApplied": the keys).
  std::vector<std::string> named(const std::string& event) const;
  // The data as they came: the operation names' texts themselves.
  const std::vector<const char*>& data() const { return _data; }
  void clear() {
    _events.clear();
    _data.clear();
  }
  // Called after each event is noted (inside the proxy's call).
  std::function<void(const std::string& event)> onEvent;

 private:
  std::vector<std::string> _events;
  std::vector<const char*> _data;
};

// The events that end a settings file read through a proxy once its engine
// stops answering: the query at every attempt, then freeze off; and those of
// a read whose engine never answers: freeze on, then as the first query ends.
std::vector<std::string> unansweredEnd(const std::string& query);
std::vector<std::string> unansweredRead(const std::string& query);

using Settings = std::map<std::string, std::string>;

// The key=value lines of one section of a settings file ("" when missing).
Settings readSection(const std::string& path, const std::string& section);
void writeSection(const std::string& path, const std::string& section, const Settings& settings);
// A table without the given keys.
Settings without(Settings settings, const std::vector<std::string>& keys);

// A folder of this process's own, removed at exit.
const std::string& scratchDirectory();

// The settings store this process and the engines it starts share, with
// the build's plug-ins registered (a copy of the build's test store), once
// per process; false when that failed.
bool registerModules();

// Rates in the store at which a sender started after this sends uncompressed
// pictures in time, so that its graph's rebuilds are quick; nothing else of
// an earlier sender's values.
void useSenderTestRates();

// No sender's values in the store: a sender started after this runs at the
// engine's own rates, as on a machine it never ran on.
void forgetSenderSettings();

// A numeric IPv4 multicast group.
bool isMulticastGroup(const char* address);

// A peer program's commands on its standard input, line by line.
class CommandInput {
 public:
  // Waits at most `ms` for input and hands each whole line to `handle`;
  // false once the input ended (the test is gone).
  bool poll(int ms, const std::function<void(const std::string& line)>& handle);

 private:
  std::string _pending;
};

// How long a proxy's stub waits for each reply (a rebuild of the engine's
// graph on a loaded machine holds its answers back for a while).
template <typename Stub>
void waitForRepliesUpTo(Stub& stub, unsigned ms) {
  auto settings = stub.getRMIProperty();
  settings->setInvokeTimeout(ms);
  stub.setRMIProperty(settings);
}

}  // namespace proxytest
