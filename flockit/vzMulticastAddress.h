// vzMulticastAddress: draws a random multicast group address as text.
#pragma once

#include "flockit_export.h"
#include "koString.h"

class FLOCKIT_API vzMulticastAddress {
 public:
  // Based on int so that any number is a value (other families give an empty text).
  enum AddressFamilyEnum : int { IPv4Family = 0, IPv6Family = 1 };

  // IPv4: 224.0.1.0 to 239.255.255.254. IPv6: "ff15" (transient, site-local) and
  // seven groups of 0 to fefe. Empty for any other family.
  static koString createAddress(AddressFamilyEnum family);
};
