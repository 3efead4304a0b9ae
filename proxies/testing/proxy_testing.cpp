/*
 * Shared helpers for the proxy tests and their doubles: a recorder for the proxy's callback
 * events, the event sequences an unanswered query should produce, an INI section reader and
 * writer, a scratch directory and registry store for each process, a reset of the sender's
 * registry rates, line-by-line command input, and a multicast check.
 */
#include "proxy_testing.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "koRegistry.h"
#include "settings_load.h"
#include "temporary_registry.h"

namespace proxytest {

// The datum is read as a C string naming the call, and null is recorded as "(null)". onEvent runs
// after the event is stored, so it sees the log with that event already in it.
int InvokeLog::callback(const char* event, std::intptr_t datum, void* user) {
  auto* log = static_cast<InvokeLog*>(user);
  const char* name = reinterpret_cast<const char*>(datum);
  log->_events.push_back(std::string(event) + " " + (name ? name : "(null)"));
  log->_data.push_back(name);
  if (log->onEvent) log->onEvent(log->_events.back());
  return 0;
}

std::vector<std::string> InvokeLog::named(const std::string& event) const {
  std::vector<std::string> names;
  const std::string prefix = event + " ";
  for (const std::string& e : _events)
    if (e.rfind(prefix, 0) == 0) names.push_back(e.substr(prefix.size()));
  return names;
}

std::vector<std::string> unansweredEnd(const std::string& query) {
  // This is the expected tail of a read whose query never answers: one failure for each attempt,
  // then the thaw's copies of freeze.
  std::vector<std::string> events(proxies::kLoadQueryAttempts, "InvokeFailed " + query);
  events.insert(events.end(), proxies::kThawCopies, "InvokeSucceeded freeze");
  return events;
}

std::vector<std::string> unansweredRead(const std::string& query) {
  std::vector<std::string> events(proxies::kFreezeCopies, "InvokeSucceeded freeze");
  const std::vector<std::string> end = unansweredEnd(query);
  events.insert(events.end(), end.begin(), end.end());
  return events;
}

Settings readSection(const std::string& path, const std::string& section) {
  Settings settings;
  std::ifstream in(path);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // The carriage return is stripped so CRLF files parse the same way. Lines before any header or
    // without '=' are ignored, and a repeated key keeps its last value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inside = line == "[" + section + "]";
      continue;
    }
    const auto eq = line.find('=');
    if (inside && eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return settings;
}

void writeSection(const std::string& path, const std::string& section, const Settings& settings) {
  std::ofstream out(path, std::ios::trunc);
  out << "[" << section << "]\n";
  for (const auto& [key, value] : settings) out << key << "=" << value << "\n";
}

Settings without(Settings settings, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) settings.erase(key);
  return settings;
}

namespace {

struct Scratch {
  std::string path;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "proxies_test.XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& scratchDirectory() {
  // The directory is created on first use and removed with its contents when the process exits; it
  // is empty if mkdtemp failed.
  static const Scratch scratch;
  return scratch.path;
}

bool registerModules() {
  // The store is copied only once per process, and every later call returns that first result.
  static TemporaryRegistry registry;
  static const bool registered = registry.copyStore(VZ_PROXIES_TEST_STORE);
  return registered;
}

namespace {

// The sender's section of the store, emptied, with `rate` written to its
// media rates (0: none).
void resetSenderSettings(unsigned rate) {
  koRegistry::setCompanyName("Kestova");
  koRegistry::setProductName("Varzel Software (03.11.11)");
  koRegistry registry;
  registry.createKey("1.1.1.1", koRegistry::CurrentUser);
  // Deleting the section first leaves it empty for a rate of 0, and otherwise leaves only the four
  // rates written below.
  registry.deleteSection("Sender");
  if (rate != 0)
    for (const char* name : {"VideoSenderMainMaxTransmissionRate", "VideoSenderSubMaxTransmissionRate",
                             "AudioSenderMaxTransmissionRate", "PointerSenderReceiverMaxTransmissionRate"})
      registry.writeUInt("Sender", name, rate);
  registry.closeKey();
}

}  // namespace

void useSenderTestRates() { resetSenderSettings(200'000'000); }

void forgetSenderSettings() { resetSenderSettings(0); }

bool CommandInput::poll(int ms, const std::function<void(const std::string& line)>& handle) {
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  // A timeout or poll error returns true; only end of input or a read error returns false, which
  // ends the loops of the doubles and hosts.
  if (::poll(&ready, 1, ms) <= 0) return true;
  char buffer[1024];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) return false;
  _pending.append(buffer, static_cast<size_t>(n));
  // Every complete line is handled and a partial line waits for the next read, so "frozen\nlose x"
  // handles "frozen" and keeps "lose x".
  for (size_t end; (end = _pending.find('\n')) != std::string::npos; _pending.erase(0, end + 1))
    handle(_pending.substr(0, end));
  return true;
}

bool isMulticastGroup(const char* address) {
  in_addr parsed{};
  return address && inet_pton(AF_INET, address, &parsed) == 1 && (ntohl(parsed.s_addr) >> 28) == 0xE;
}

}  // namespace proxytest
