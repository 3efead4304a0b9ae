#include "Tesselproxy.h"

#include "rmilink/rmi_codec.h"
#include "settings_file_access.h"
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
  _events.mark();
  const int count = getNumMediaReceiver();
  if (!_events.answeredSinceMark() || count < 0) return false;
  std::vector<koString> addresses;
  for (int i = 0; i < count && i < static_cast<int>(tessel::kMaxStreams); ++i) {
    addresses.push_back(getMediaReceiverAddress(i));
    if (!_events.answeredSinceMark()) return false;
  }
  return tessel::writeStreamList(path, addresses);
}

bool Tesselproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  _events.mark();
  const int count = getNumMediaReceiver();
  if (!_events.answeredSinceMark()) return false;
  // Each removal of index 0 names the stream first in the list once the
  // removals before it are carried out: together, every stream.
  for (int i = 0; i < count && i < static_cast<int>(tessel::kMaxStreams); ++i)
    if (!_requestRemoveMediaReceiver(0)) return false;
  for (const koString& address : tessel::readStreamList(path, tessel::kMaxStreams))
    if (!_requestAddMediaReceiver(address)) return false;
  return true;
}
