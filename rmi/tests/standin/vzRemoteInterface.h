// Test stand-in for the calling end of a remote-invocation channel: requests
// are handed in-process, on the calling thread, to every open serving end on
// the same group and port; only the first reply counts.
#pragma once

#include "vzRemoteBase.h"

using RemoteInvokeNotifyProc = void (*)(const koString& name, bool succeeded, void* user);

class vzRemoteInterface : public vzRemoteBase {
  KO_CLASS_INFO(vzRemoteInterface, vzRemoteBase)

 public:
  vzRemoteInterface(RemoteInvokeNotifyProc notify, void* user) : _notify(notify), _user(user) {}
  bool invoke(const koString& name) { return invoke(name, vzInvokeData()); }
  bool invoke(const koString& name, const vzInvokeData& arguments) {
    if (name.isEmpty()) return false;
    vzInvokeData ignored;
    deliver(name, arguments, ignored);
    if (_notify) _notify(name, true, _user);
    return true;
  }
  bool invoke(const koString& name, const vzInvokeData& arguments, vzInvokeData& result) {
    if (name.isEmpty()) return false;
    result.reset();
    const bool ok = getProperty() && getProperty()->getInvokeTimeout() > 0 &&
                    deliver(name, arguments, result);
    if (_notify) _notify(name, ok, _user);
    return ok;
  }

 private:
  RemoteInvokeNotifyProc _notify;
  void* _user;
};
