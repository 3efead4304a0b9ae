/*
 * Keeps open detectors in a hash keyed by makeKey's "address/port" text and counts them
 * separately, refusing adds past the limit given to the constructor. add opens a detector before
 * storing it, remove closes one before dropping it, and detected looks one up and asks it.
 */
#include "vzMulticastDetectors.h"

#include "koNotify.h"

vzMulticastDetectors::vzMulticastDetectors(unsigned maxDetectors)
    : _table(101), _maxDetectors(maxDetectors) {}

vzMulticastDetectors::~vzMulticastDetectors() = default;

koString vzMulticastDetectors::makeKey(const koString& address, unsigned short port) {
  koString key;
  // An empty address gives "/8000" for port 8000, though add, remove and detected refuse empty
  // addresses before calling this.
  key.format("%s/%u", address.isEmpty() ? "" : address.c_str(), static_cast<unsigned>(port));
  return key;
}

bool vzMulticastDetectors::add(const koString& address, unsigned short port) {
  if (address.isEmpty()) return false;
  if (_count >= _maxDetectors) {
    koNotify::post(koNotify::Warn, "Multicast detector for %s/%u refused: %u detectors are open",
                   address.c_str(), static_cast<unsigned>(port), _count);
    return false;
  }
  koObjectPtr<vzMulticastDetector> detector = new vzMulticastDetector();
  detector->setAddress(address);
  detector->setPort(port);
  // A detector that fails to open is neither stored nor counted.
  if (!detector->open()) return false;
  _table.insert(makeKey(address, port), detector);
  ++_count;
  return true;
}

bool vzMulticastDetectors::remove(const koString& address, unsigned short port) {
  if (address.isEmpty()) return false;
  const koString key = makeKey(address, port);
  koObjectPtr<vzMulticastDetector> detector;
  if (!_table.get(key, detector)) return false;
  detector->close();
  _table.remove(key);
  _table.rehash(101);
  --_count;
  return true;
}

bool vzMulticastDetectors::detected(const koString& address, unsigned short port,
                                    unsigned long milliseconds) const {
  if (address.isEmpty()) return false;
  koObjectPtr<vzMulticastDetector> detector;
  if (!_table.get(makeKey(address, port), detector)) return false;
  return detector->detected(milliseconds);
}
