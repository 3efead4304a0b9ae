// What the engine's tests and benchmarks share: a temporary settings store
// with this build's plug-in modules (and the test tone) registered by
// varzel-register, an engine started on a group of its own, and a probe that
// receives one of its streams with Influx.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "Heralda.h"
#include "HeraldaReceiver.h"
#include "OrrinStub.h"
#include "Orrin.h"
#include "koObjectPtr.h"
#include "vzInfluxFilter.h"
#include "wire_protocol.h"

namespace orrintest {

// The media ports of the engine's streams.
enum Port : unsigned short {
  MainVideo = engines::MainVideoPort,
  SubVideo = engines::SubVideoPort,
  Audio = engines::AudioPort,
  Pointer = engines::PointerFocusPort,
  Status = engines::StatusPort,
};

// Fills the process's store with the build's modules and the test tone (a
// copy of the build's test store) once (a no-op after the first call); false
// when that failed.
bool registerModules();
// The same from another store the build made (varzel_test_store) with further
// modules, such as a camera; false when it could not be copied.
bool registerModulesFrom(const std::string& store);
// The temporary folder of this process (registry, configuration, files).
const std::string& scratchDirectory();
// A short clip (MJPEG video and PCM sound, 320 x 240) in the scratch folder.
std::string shortClip(double seconds);

// Registry values that let uncompressed pictures go out in time (the
// default 1 Mbit/s sends one 320 x 240 frame every two seconds), and
// nothing else: the next engine starts from its defaults.
void useTestRates();

// What a benchmark program checks and sets up first: inside the namespace,
// the modules registered, the test rates. 0, or the exit code after a
// message on standard error.
int prepareBenchmark();

// Waits until the condition holds or `limit` passes.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// An engine object started and moved to a group of its own.
class Engine {
 public:
  explicit Engine(const koString& group,
                  std::chrono::milliseconds remoteFreezeLimit = engines::kRemoteFreezeLimit);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Starts the engine (false when initialize failed), from the defaults and
  // the test rates, or with `keepRegistry` from what an engine saved before.
  // With a settings file the engine starts on what it holds (false too when
  // the file was not read); it names the group.
  bool start(HWND owner = 0, bool keepRegistry = false, const std::string& settingsFile = {});
  // Shuts the engine down (it saves its registry values); start may follow.
  void stop();
  Orrin* operator->() const { return _engine.get(); }
  Orrin& operator*() const { return *_engine; }
  const koString& group() const { return _group; }
  // Indexes by friendly name; -1 when missing.
  int videoSourceNamed(const char* name);
  int videoEncoderNamed(const char* name);
  int audioEncoderNamed(const char* name);

 private:
  koObjectPtr<Orrin> _engine;
  koString _group;
  std::chrono::milliseconds _remoteFreezeLimit;
};

// Receives one stream of a group through an Influx filter outside any
// graph (it receives in every state).
class Probe {
 public:
  Probe(const koString& group, unsigned short port);
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // The received media type as text ("" while none settled).
  std::string mediaType();
  bool hasSender();
  // Waits for a stream from the engine.
  bool waitForStream(std::chrono::milliseconds limit = std::chrono::seconds(5));
  // The user data of the last received sample.
  std::string userData() const;

 private:
  koObjectPtr<vzInfluxFilter> _influx;
};

// A remote control of the engine that notes nothing.
class QuietStub : public OrrinStub {
 public:
  void invokeNotify(const koString&, bool) override {}
};

// Moves a channel end (stub or skeleton) to a group; with `timeoutMs` a stub
// waits that long for each reply (a call that rebuilds the graph takes
// longer than the default).
template <typename End>
void moveTo(End& end, const koString& group, unsigned timeoutMs = 0) {
  koObjectPtr<vzRMIProperty> settings = end.getRMIProperty();
  settings->setAddress(group);
  if (timeoutMs) settings->setInvokeTimeout(timeoutMs);
  end.setRMIProperty(settings);
}

// The whole text of a file ("" when it cannot be read).
std::string readText(const std::string& path);

// Every key=value line of a settings file's text.
using Settings = std::map<std::string, std::string>;
Settings settingsIn(const std::string& text);
// What the engine writes into a settings file now.
Settings writtenSettings(Orrin& engine);

// Hears the status records a sender announces on a group.
class StatusListener {
 public:
  explicit StatusListener(const koString& group);
  ~StatusListener();
  StatusListener(const StatusListener&) = delete;
  StatusListener& operator=(const StatusListener&) = delete;

  void moveTo(const koString& group);
  int count() const;
  Heralda last() const;
  // Waits until more than `seen` records arrived.
  bool waitBeyond(int seen, std::chrono::milliseconds limit = std::chrono::seconds(3)) const;

 private:
  static void heard(int mask, const Heralda& status, void* user);

  mutable std::mutex _lock;
  int _count = 0;     // guarded by _lock
  Heralda _last;      // guarded by _lock
  koObjectPtr<HeraldaReceiver> _receiver;
};

}  // namespace orrintest
