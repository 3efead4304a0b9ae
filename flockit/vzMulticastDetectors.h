// vzMulticastDetectors: detectors keyed by "address/port" (for example
// "234.5.6.7/8000"). At most MaxDetectors are kept; further adds are refused.
//
// Threading: called from the owner's controlling thread only.
#pragma once

#include "flockit_export.h"
#include "koHash.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "koString.h"
#include "vzMulticastDetector.h"

class FLOCKIT_API vzMulticastDetectors : public koObject {
  KO_CLASS_INFO(vzMulticastDetectors, koObject)

 public:
  // Peers ask for detectors by remote call; each holds a socket and a thread.
  static constexpr unsigned MaxDetectors = 256;

  explicit vzMulticastDetectors(unsigned maxDetectors = MaxDetectors);
  vzMulticastDetectors(const vzMulticastDetectors&) = delete;
  vzMulticastDetectors& operator=(const vzMulticastDetectors&) = delete;

  // Opens a new detector; false for an empty address, a failed open or a full table.
  bool add(const koString& address, unsigned short port);
  // Closes and drops the first detector with that key.
  bool remove(const koString& address, unsigned short port);
  bool detected(const koString& address, unsigned short port, unsigned long milliseconds) const;
  unsigned getNumDetectors() const { return _count; }

  static koString makeKey(const koString& address, unsigned short port);

 protected:
  ~vzMulticastDetectors() override;

 private:
  koHash<koObjectPtr<vzMulticastDetector>> _table;
  unsigned _count = 0;
  const unsigned _maxDetectors;
};
