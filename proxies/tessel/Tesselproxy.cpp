#include "Tesselproxy.h"

#include "rmilink/rmi_codec.h"
#include "settings_file_access.h"
#include "settings_link.h"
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

// The count is asked again when its reply is lost; the requests are not (a
// request carried out whose reply was lost would be queued twice). A file
// without the section sends nothing.
bool Tesselproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  const auto streams = tessel::readStreamList(path, tessel::kMaxStreams);
  if (!streams) return false;
  const engines::Unanswered unanswered = [this] { return _events.failures(); };
  engines::SettingsLink<Tesselproxy> link(*this, unanswered);
  const int count = link.ask([](Tesselproxy& e) { return e.getNumMediaReceiver(); });
  if (link.stopped()) return false;
  // Each removal of index 0 names the stream first in the list once the
  // removals before it are carried out: together, every stream.
  for (int i = 0; i < count && i < static_cast<int>(tessel::kMaxStreams); ++i)
    if (!_requestRemoveMediaReceiver(0)) return false;
  for (const koString& address : *streams)
    if (!_requestAddMediaReceiver(address)) return false;
  return true;
}
