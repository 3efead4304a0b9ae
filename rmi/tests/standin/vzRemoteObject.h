// Test stand-in for the serving end of a remote-invocation channel.
#pragma once

#include "vzRemoteBase.h"

using RemoteInvokeHandlerProc = void (*)(const koString& name, vzInvokeData& arguments,
                                         vzInvokeData& result, void* user);

class vzRemoteObject : public vzRemoteBase {
  KO_CLASS_INFO(vzRemoteObject, vzRemoteBase)

 public:
  vzRemoteObject(RemoteInvokeHandlerProc handler, void* user) : _handler(handler), _user(user) {}
  ~vzRemoteObject() override { close(); }

  // Serves one request; true when it wrote a result (a reply would go out).
  bool serve(const koString& name, const vzInvokeData& arguments, vzInvokeData& result) {
    if (!_handler) return false;
    vzInvokeData in = arguments;
    vzInvokeData out;
    _handler(name, in, out, _user);
    if (out.getDataLength() == 0) return false;
    result = out;
    return true;
  }

 private:
  RemoteInvokeHandlerProc _handler;
  void* _user;
};
