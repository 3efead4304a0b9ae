// The sender's proxy object: OrrinStub, whose every operation is a remote
// call of the engine's operation of that name, plus the program's UI
// callback, to which each call reports its outcome, and section "Sender" of
// a settings file carried to and from the engine key by key.
#pragma once

#include "OrrinStub.h"
#include "proxy_object.h"

class Orrinproxy : public proxies::ProxyObject<OrrinStub> {
  KO_CLASS_INFO(Orrinproxy, proxies::ProxyObject<OrrinStub>)

 public:
  // The settings file on this machine, each of the 34 keys of the operations
  // asked from the engine (writing) or sent to it (reading: between freeze on
  // and off, which always goes out; each value read back and sent again while
  // the engine holds another, settings_load.h); each query asked again while
  // its reply is lost. False for an empty path, a file that cannot be opened
  // or written, and at the first query the engine does not answer: then
  // nothing is written (the folder is left as it was, errno says why,
  // proxies::saveSettings), and no setter is sent after it; reading also for
  // a value the engine did not take ("SettingNotApplied").
  bool writeIniFile(const koString& path);
  bool readIniFile(const koString& path);
  // The engine and this channel to the group: "setAddress" sent until the
  // engine answers there (channel_move.h); false, told as the call's
  // failure, where it did not move.
  bool moveAddress(const koString& address);

 protected:
  ~Orrinproxy() override;
};
