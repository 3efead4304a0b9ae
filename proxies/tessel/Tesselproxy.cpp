#include "Tesselproxy.h"

#include <chrono>
#include <thread>
#include <utility>

#include "rmilink/rmi_codec.h"
#include "settings_file_access.h"
#include "settings_link.h"
#include "settings_load.h"
#include "tessel_settings_file.h"

Tesselproxy::~Tesselproxy() = default;

void Tesselproxy::setAddress(const koString& address) {
  static const koString kName("_property_Address");
  vzInvokeData arguments;
  rmilink::put(arguments, address);
  _remoteInterface->invoke(kName, arguments);
  followAddress(address);
}

void Tesselproxy::setTimeToLive(unsigned long timeToLive) {
  static const koString kName("_property_TimeToLive");
  vzInvokeData arguments;
  rmilink::put(arguments, timeToLive);
  _remoteInterface->invoke(kName, arguments);
  followTimeToLive(timeToLive);
}

bool Tesselproxy::writeIniFile(const koString& path) {
  if (!engines::isWritableFile(path)) return false;
  const engines::Unanswered unanswered = [this] { return _events.failures(); };
  engines::SettingsLink<Tesselproxy> link(*this, unanswered);
  const int count = link.ask([](Tesselproxy& e) { return e.getNumMediaReceiver(); });
  if (link.stopped() || count < 0) return false;
  std::vector<koString> addresses;
  for (int i = 0; i < count && i < static_cast<int>(tessel::kMaxStreams); ++i) {
    addresses.push_back(link.ask([i](Tesselproxy& e) { return e.getMediaReceiverAddress(i); }));
    if (link.stopped()) return false;
  }
  return tessel::writeStreamList(path, addresses);
}

namespace {

// The desk carries requests out on its status tick, once a second: a list
// that stood still this long while it differs from the file's lost a request.
constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kPoll = std::chrono::milliseconds(200);

}  // namespace

std::vector<koString> Tesselproxy::streams(engines::SettingsLink<Tesselproxy>& link) {
  const int count = link.ask([](Tesselproxy& e) { return e.getNumMediaReceiver(); });
  std::vector<koString> addresses;
  for (int i = 0; i < count && i < static_cast<int>(tessel::kMaxStreams) && !link.stopped(); ++i)
    addresses.push_back(link.ask([i](Tesselproxy& e) { return e.getMediaReceiverAddress(i); }));
  return addresses;
}

// Every stream after the first ones equal to the file's is removed, then the
// rest of the file's are added: removals of one index name the streams from
// there on once those before are carried out. A request whose reply was
// lost may have been queued: not sent again here (the list shows it).
bool Tesselproxy::requestStreams(const std::vector<koString>& now, const std::vector<koString>& wanted) {
  std::size_t kept = 0;
  while (kept < now.size() && kept < wanted.size() && now[kept] == wanted[kept]) ++kept;
  auto refused = [this](bool queued, unsigned long before) { return !queued && _events.failures() == before; };
  for (std::size_t i = kept; i < now.size(); ++i) {
    const unsigned long before = _events.failures();
    if (refused(_requestRemoveMediaReceiver(static_cast<int>(kept)), before)) return false;
  }
  for (std::size_t i = kept; i < wanted.size(); ++i) {
    const unsigned long before = _events.failures();
    if (refused(_requestAddMediaReceiver(wanted[i]), before)) return false;
  }
  return true;
}

// Waits until the engine shows the file's streams, so that the load is
// whole when it answers and a load after it starts from its streams. The
// first requests are each needed to get there: once the list is the file's,
// all are carried out. A request made again may find the first one only
// late, so after one the list must stay the file's for kSettle.
bool Tesselproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  // A file without the section changes nothing.
  const auto list = tessel::readStreamList(path, tessel::kMaxStreams);
  if (!list) return false;
  const std::vector<koString>& wanted = *list;
  engines::LinkOptions options;
  options.unanswered = [this] { return _events.failures(); };
  options.queryAttempts = proxies::kLoadQueryAttempts;
  options.deadline = std::chrono::steady_clock::now() + proxies::kLoadLimit;
  engines::SettingsLink<Tesselproxy> link(*this, options);
  std::vector<koString> last = streams(link);
  if (link.stopped()) return false;
  auto requested = std::chrono::steady_clock::now();
  bool first = true;
  bool again = false;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (last == wanted) {
      if (!again || now - requested >= kSettle) return true;
    } else if (first || now - requested >= kSettle) {
      again = !first;
      if (!requestStreams(last, wanted)) return false;
      first = false;
      requested = now;
    }
    std::this_thread::sleep_for(kPoll);
    std::vector<koString> current = streams(link);
    if (link.stopped()) return false;
    if (current != last) requested = std::chrono::steady_clock::now();  // the host is at work
    last = std::move(current);
  }
}
