// What the engine's tests and benchmarks share: this build's plug-in
// modules registered in the process's temporary settings store, an engine
// started on a group of its own with short mediator times, the picture its
// renderer shows, the UI events it raises, and status records to announce.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Heralda.h"
#include "Pellam.h"
#include "koObjectPtr.h"
#include "scripted_sender.h"
#include "vzFilter.h"

namespace pellamtest {

using namespace std::chrono_literals;

// A settings store of the process's own with the engine's modules
// registered (a copy of the build's test store), made on the first call
// (before anything reads the store); false when it could not be made.
bool registerModules();
// Waits until the condition holds or `limit` passes; answers the condition.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s);

// Options for an engine of the tests: every channel on `group`, the
// mediator's times short, the sender's lifetime as given.
PellamOptions testOptions(const koString& group, std::uint32_t statusLifetimeMs = 3000);

// Records the UI events an engine raises.
class EventLog {
 public:
  static int callback(const char* event, std::intptr_t datum, void* user);
  std::vector<std::string> events() const;
  int count(const std::string& event) const;
  void clear();
  std::intptr_t lastDatum() const;

 private:
  mutable std::mutex _mutex;
  std::vector<std::string> _events;
  std::intptr_t _lastDatum = 0;
};

// An engine object started on a group of its own; shut down at the end.
class Engine {
 public:
  explicit Engine(const PellamOptions& options, HWND owner = 0);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool started() const { return _started; }
  Pellam* operator->() const { return _engine.get(); }
  Pellam& operator*() const { return *_engine; }
  EventLog& events() { return _events; }
  // Shuts the engine down now (later calls do nothing).
  void shutdown();

 private:
  koObjectPtr<Pellam> _engine;
  EventLog _events;
  bool _started = false;
};

// The picture the engine's renderer shows now (empty before the first frame).
Picture currentPicture(const Pellam& engine);
// Waits for a picture of that size.
Picture waitForPicture(const Pellam& engine, int width, int height, std::chrono::milliseconds limit = 10s);
// Writes the picture as <test output folder>/<name>.png for a look.
void savePicture(const Picture& picture, const std::string& name);

// Whether `down`'s input pin `pin` is joined to `up` directly.
bool joined(const vzFilter* up, const vzFilter* down, unsigned pin);
// Whether the filter is joined to anything (inside the graph and connected).
bool connected(const vzFilter* filter);


// Frames of a 625/50 interleaved DV clip (made once per process).
const std::vector<std::vector<std::uint8_t>>& dvFrames();

}  // namespace pellamtest
