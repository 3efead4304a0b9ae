// vzRemoteObject: the serving end of remote invocation. Every request is carried out
// on the channel thread, one after another, by the handler; a non-empty result is
// sent back as the reply. With an engine lock set, the handler runs holding it, so
// remote requests are serialised with the engine's other entrants (vzRemoteBase.h
// gives the lock order).
//
// A caller asks again with the same request (counter and caller identity) while its
// reply is lost: the end keeps the last request it answered of each of its latest
// kMaxCallers callers with its reply, answers a repeat of it with that reply and
// carries it out no more, and drops a copy of a caller's earlier request that comes
// late. A request it did not answer (one-way, unknown) is not kept.
#pragma once

#include <cstdint>
#include <vector>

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
  // The reply of the request being carried out is kept for a repeat, as every
  // reply is, but not sent, as if lost on its way (the tests' engine doubles).
  // The handler's, on the channel thread, during its call.
  void loseReply() { _loseReply = true; }

  // The callers whose last request is kept.
  static constexpr unsigned kMaxCallers = 64;

 protected:
  ~vzRemoteObject() override;
  void receive(char* data, unsigned length) override;

 private:
  RemoteInvokeHandlerProc _handler;
  void* _user;
  // A caller's last request answered, and its reply.
  struct Served {
    uint32_t caller = 0;
    uint32_t counter = 0;
    unsigned long long heard = 0;
    std::vector<unsigned char> reply;
  };
  // Its caller's entry; null when none is kept.
  Served* servedFor(uint32_t caller);
  // Keeps the request's reply, in place of the entry heard from least
  // recently when kMaxCallers are kept.
  void keep(uint32_t caller, uint32_t counter, const vzInvokeData& reply);
  void sendReply(uint32_t counter, uint32_t caller, const unsigned char* reply, uint32_t length);

  vzInvokeData _arguments;  // channel thread only
  vzInvokeData _result;     // channel thread only
  uint32_t _requestCaller = 0;  // channel thread only
  bool _loseReply = false;      // channel thread only
  std::vector<Served> _served;  // channel thread only
  unsigned long long _requests = 0;  // channel thread only
};
