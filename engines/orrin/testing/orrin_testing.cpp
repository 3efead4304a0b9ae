/*
 * Gives the engine's tests a per-process scratch folder, with a temporary settings store and
 * configuration home that are set up before any library reads them, plus helpers built on it. The
 * helpers seed the registry with test rates, start and stop an engine on its own group, probe one
 * of its streams, parse settings files into key=value maps and count status records. The scratch
 * object is a function-local static that a namespace-scope reference forces early, so
 * registerModules, scratchDirectory and shortClip share one folder and one store. Engine::start
 * calls useTestRates unless told to keep the registry.
 */
#include "orrin_testing.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "koRegistry.h"
#include "netns_test.h"
#include "registry_names.h"
#include "runtime.h"
#include "temporary_registry.h"
#include "test_clip.h"

namespace orrintest {

namespace {

// Written into each of the four rate values below. The header gives the default as 1 Mbit/s, too
// slow for uncompressed test frames.
constexpr int kTestRate = 200'000'000;

// The process's scratch folder, and the settings store (a temporary one with
// this build's modules) and the configuration folder, set before anything
// reads them.
struct Scratch {
  TemporaryRegistry registry;
  std::string path;
  Scratch() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orrin_test.XXXXXX";
    // When mkdtemp fails, path stays empty: no configuration folder is made, XDG_CONFIG_HOME is
    // left alone, and the destructor removes nothing.
    if (mkdtemp(pattern.data()) == nullptr) return;
    path = pattern;
    std::filesystem::create_directories(path + "/config");
    // The last argument 1 overwrites any inherited value, so configuration reads land in the
    // scratch folder.
    setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
  }
  ~Scratch() {
    std::error_code ec;
    // The error_code overload keeps this destructor, run at process exit, from throwing.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

Scratch& scratch() {
  // Built on first call, so the order of static initialisation across translation units does not
  // matter.
  static Scratch s;
  return s;
}
// Early, before any static of the libraries reads the store's root.
const Scratch& gEarly = scratch();

}  // namespace

void useTestRates() {
  engines::setRegistryNames();
  koRegistry registry;
  registry.createKey("1.1.1.1", koRegistry::CurrentUser);
  // Removing the whole section drops every value saved before, so only the four rates below
  // remain.
  registry.deleteSection("Sender");  // what an earlier engine of this process saved
  for (const char* name : {"VideoSenderMainMaxTransmissionRate", "VideoSenderSubMaxTransmissionRate",
                           "AudioSenderMaxTransmissionRate", "PointerSenderReceiverMaxTransmissionRate"})
    registry.writeUInt("Sender", name, kTestRate);
  registry.closeKey();
}

int prepareBenchmark() {
  // The environment is checked before the store is copied, so outside the namespace nothing is
  // touched and 2 is returned.
  if (!std::getenv("VARZEL_NETNS")) {
    std::fprintf(stderr, "run inside tools/netns-run\n");
    return 2;
  }
  if (!registerModules()) {
    std::fprintf(stderr, "the test store could not be copied\n");
    return 1;
  }
  useTestRates();
  return 0;
}

bool registerModules() {
  // The copy is tried once; a failure is remembered, and later calls return false without
  // retrying.
  static const bool registered = scratch().registry.copyStore(VZ_ORRIN_TEST_STORE);
  return registered;
}

// Not cached: each call copies the store again.
bool registerModulesFrom(const std::string& store) { return scratch().registry.copyStore(store); }

const std::string& scratchDirectory() { return scratch().path; }

std::string shortClip(double seconds) {
  // Named by whole milliseconds, so 0.5 s gives "clip500.avi". An existing file is reused rather
  // than written again.
  const std::string path = scratchDirectory() + "/clip" + std::to_string(static_cast<int>(seconds * 1000)) + ".avi";
  if (std::filesystem::exists(path)) return path;
  platform::sysfilters::testing::ClipSpec spec;
  spec.fps = 10;
  // Truncated: 0.25 s at 10 fps gives 2 frames.
  spec.frames = static_cast<int>(seconds * spec.fps);
  spec.seconds = seconds;
  return platform::sysfilters::testing::writeClip(path, spec) ? path : std::string();
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  return eventually(condition, limit);
}

Engine::Engine(const koString& group, std::chrono::milliseconds remoteFreezeLimit)
    : _group(group), _remoteFreezeLimit(remoteFreezeLimit) {}

Engine::~Engine() { stop(); }

void Engine::stop() {
  if (_engine) _engine->shutdown();
  _engine = nullptr;
}

bool Engine::start(HWND owner, bool keepRegistry, const std::string& settingsFile) {
  if (!keepRegistry) useTestRates();
  _engine = new Orrin(_remoteFreezeLimit);
  if (!settingsFile.empty()) {
    bool read = false;
    // Both initialize and the read flag must be true; setAddress is skipped because the file names
    // the group.
    return _engine->initialize(owner, settingsFile.c_str(), &read) && read;
  }
  if (!_engine->initialize(owner)) return false;
  _engine->setAddress(_group);
  return true;
}

int Engine::videoSourceNamed(const char* name) {
  // Linear scan; the first entry with that name wins.
  for (int i = 0; i < _engine->getNumVideoSources(); ++i)
    if (_engine->getVideoSourceFriendlyName(i) == name) return i;
  return -1;
}

int Engine::videoEncoderNamed(const char* name) {
  for (int i = 0; i < _engine->getNumVideoEncoder(); ++i)
    if (_engine->getVideoEncoderFriendlyName(i) == name) return i;
  return -1;
}

int Engine::audioEncoderNamed(const char* name) {
  for (int i = 0; i < _engine->getNumAudioEncoder(); ++i)
    if (_engine->getAudioEncoderFriendlyName(i) == name) return i;
  return -1;
}

Probe::Probe(const koString& group, unsigned short port) : _influx(new vzInfluxFilter("Probe")) {
  _influx->setAddress(group);
  _influx->setPort(port);
}

Probe::~Probe() = default;

std::string Probe::mediaType() {
  const koString& text = _influx->getMediaTypeString();
  return text.isEmpty() ? std::string() : std::string(text.c_str());
}

bool Probe::hasSender() { return !_influx->getSenderAddress().isEmpty(); }

bool Probe::waitForStream(std::chrono::milliseconds limit) {
  return waitFor([&] { return hasSender(); }, limit);
}

std::string Probe::userData() const {
  // Zeroed buffer and zero length, so the result is empty when getUserData leaves the length at 0.
  unsigned char data[vzInfluxFilter::kMaxUserData] = {};
  unsigned length = 0;
  _influx->getUserData(data, length);
  // Built with an explicit length, so embedded zero bytes such as caption padding stay in the
  // result.
  return std::string(reinterpret_cast<const char*>(data), length);
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Settings settingsIn(const std::string& text) {
  Settings settings;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    // Splits at the first '=', so a value may itself hold '='. Lines without one, such as the
    // section header, are skipped, and a repeated key keeps its last value.
    if (eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return settings;
}

Settings writtenSettings(Orrin& engine) {
  const std::string path = scratchDirectory() + "/written.ini";
  // Removing the file first keeps a stale one from being parsed if the write fails; a failure
  // yields an empty map.
  std::remove(path.c_str());
  if (!engine.writeIniFile(path.c_str())) return {};
  return settingsIn(readText(path));
}

StatusListener::StatusListener(const koString& group) : _receiver(new HeraldaReceiver(&StatusListener::heard, this)) {
  _receiver->setAddress(group);
  _receiver->setPort(Status);
  _receiver->open();
}

StatusListener::~StatusListener() {
  _receiver->close();
  _receiver = nullptr;  // joins its thread before the fields go
}

void StatusListener::moveTo(const koString& group) { _receiver->setAddress(group); }

int StatusListener::count() const {
  std::lock_guard<std::mutex> guard(_lock);
  return _count;
}

Heralda StatusListener::last() const {
  std::lock_guard<std::mutex> guard(_lock);
  return _last;
}

bool StatusListener::waitBeyond(int seen, std::chrono::milliseconds limit) const {
  return waitFor([&] { return count() > seen; }, limit);
}

// Runs on the receiver's thread and ignores the mask; the lock pairs with count() and last(),
// which read from the test thread.
void StatusListener::heard(int, const Heralda& status, void* user) {
  auto* self = static_cast<StatusListener*>(user);
  std::lock_guard<std::mutex> guard(self->_lock);
  ++self->_count;
  self->_last = status;
}

}  // namespace orrintest
