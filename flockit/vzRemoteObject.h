// vzRemoteObject: the serving end of remote invocation. Every request is carried out
// on the channel thread, one after another, by the handler; a non-empty result is
// sent back as the reply. With an engine lock set, the handler runs holding it, so
// remote requests are serialised with the engine's other entrants (vzRemoteBase.h
// gives the lock order).
#pragma once

#include "flockit_export.h"
#include "koString.h"
#include "vzInvokeData.h"
#include "vzRemoteBase.h"

// Carries out one request; writes nothing to result for an operation without result
// or an unknown name (no reply is sent).
using RemoteInvokeHandlerProc = void (*)(const koString& name, vzInvokeData& arguments,
                                         vzInvokeData& result, void* user);

class FLOCKIT_API vzRemoteObject : public vzRemoteBase {
  KO_CLASS_INFO(vzRemoteObject, vzRemoteBase)

 public:
  vzRemoteObject(RemoteInvokeHandlerProc handler, void* user);

  // The lock every request is carried out under (null: none). Set it before open;
  // the lock must outlive the channel thread (close or release this end first).
  void setEngineLock(const koCriticalSection* lock) { _outerLock = lock; }
  // The caller identity of the request being carried out: the handler's to
  // ask, on the channel thread, during its call.
  uint32_t getRequestCaller() const { return _requestCaller; }

 protected:
  ~vzRemoteObject() override;
  void receive(char* data, unsigned length) override;

 private:
  RemoteInvokeHandlerProc _handler;
  void* _user;
  vzInvokeData _arguments;  // channel thread only
  vzInvokeData _result;     // channel thread only
  uint32_t _requestCaller = 0;  // channel thread only
};
