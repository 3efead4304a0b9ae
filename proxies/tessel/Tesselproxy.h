// The multi-stream receiver's proxy object: TesselStub plus the program's UI
// callback, to which every remote call reports its outcome. Its own channel
// moves only through the pseudo-operations "_property_Address" and
// "_property_TimeToLive", which the engine's skeleton follows; a settings
// file's stream list becomes queued requests for the engine's host.
#pragma once

#include "TesselStub.h"
#include "proxy_object.h"

class Tesselproxy : public proxies::ProxyObject<TesselStub> {
  KO_CLASS_INFO(Tesselproxy, proxies::ProxyObject<TesselStub>)

 public:
  // Sends the pseudo-operation on the channel's current group, where the
  // engine's skeleton still listens, without waiting, then moves this
  // channel; both ends take a numeric multicast group only, and a time to
  // live from 1 to 255. Sent and applied also when unchanged.
  void setAddress(const koString& address);
  void setTimeToLive(unsigned long timeToLive);

  // The stream list of section "MultiReceiver": the count and each address
  // asked from the engine (writing); n removals of index 0 for the engine's
  // n streams, then one add request per stored address (reading), without
  // freeze or timer events. False for an empty path, a file that cannot be
  // opened, at the first query the engine does not answer and at the first
  // request it refuses (a full queue); nothing is written or sent after it.
  bool writeIniFile(const koString& path);
  bool readIniFile(const koString& path);

 protected:
  ~Tesselproxy() override;
};
