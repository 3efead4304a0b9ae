// The multi-stream receiver's proxy object: TesselStub plus the program's UI
// callback, to which every remote call reports its outcome. Its own channel
// moves only through the pseudo-operations "_property_Address" and
// "_property_TimeToLive", which the engine's skeleton follows; a settings
// file's stream list becomes queued requests for the engine's host.
#pragma once

#include "TesselStub.h"
#include "koString.h"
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
  // setAddress sent until the engine answers on the group (channel_move.h);
  // false, told as the call's failure ("InvokeFailed _property_Address"),
  // where it did not move.
  bool moveAddress(const koString& address);

  // The stream list of section "MultiReceiver": the count and each address
  // asked from the engine (writing; each query asked again while its reply
  // is lost, and a failed save leaves the folder as it was, errno saying
  // why, proxies::saveSettings). Reading turns the file's list into
  // queued requests for the engine's host (removals, then adds: the engine's
  // first streams are kept as far as they equal the file's) and answers once
  // the engine shows each of the file's streams once, requesting again what
  // a lost request left wrong (in the file's order unless a request or its
  // reply was lost); no freeze or timer events. An add the engine queued and its host
  // did not carry out is not requested again: told as "SettingNotApplied"
  // with its key. False for an empty path, a file that cannot be opened, a
  // query the engine does not answer, a request it refuses (a full queue),
  // such an add, and a list still not the file's once the load's time is
  // out (proxies::kLoadLimit and a quarter of a second for each stream the
  // file lists); nothing is sent after it, and each of the file's streams
  // not shown is told as "SettingNotApplied".
  bool writeIniFile(const koString& path);
  bool readIniFile(const koString& path);

 protected:
  ~Tesselproxy() override;
};
