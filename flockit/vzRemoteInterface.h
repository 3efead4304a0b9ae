// vzRemoteInterface: the calling end of remote invocation.
//
// Threading: invoke is called from one thread at a time (calls must not overlap);
// the notify procedure runs inside invoke on that thread. Replies are taken on the
// channel thread into the reply slot (guarded by _replyMutex) and wake the caller.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "flockit_export.h"
#include "koString.h"
#include "vzInvokeData.h"
#include "vzRemoteBase.h"

// Called after every invocation with its outcome.
using RemoteInvokeNotifyProc = void (*)(const koString& name, bool succeeded, void* user);

class FLOCKIT_API vzRemoteInterface : public vzRemoteBase {
  KO_CLASS_INFO(vzRemoteInterface, vzRemoteBase)

 public:
  vzRemoteInterface(RemoteInvokeNotifyProc notify, void* user);

  // One-way calls: true once sent (also on a closed channel); false for an empty name.
  bool invoke(const koString& name);
  bool invoke(const koString& name, const vzInvokeData& arguments);
  // Sends the call and waits at most the invoke time-out for its reply.
  bool invoke(const koString& name, const vzInvokeData& arguments, vzInvokeData& result);
  // The same for a call that acts on the serving end: while its reply is
  // lost, the same request (its counter and caller identity) goes again,
  // `tries` times in all, each waiting the invoke time-out. A serving end
  // carries a request out once and answers its repeats with the reply it
  // kept (vzRemoteObject), so the call is carried out at most once and its
  // answer is the one it gave. After such a call that got no reply at all,
  // the next try once, until a reply comes again: an end that does not
  // answer costs one wait a call.
  bool invoke(const koString& name, const vzInvokeData& arguments, vzInvokeData& result, unsigned tries);

  // This caller's identity in its requests, drawn at random at construction.
  uint32_t getCallerIdentity() const { return _caller; }
  uint32_t getInvokeCounter() const { return _counter; }

 protected:
  ~vzRemoteInterface() override;
  void receive(char* data, unsigned length) override;

 private:
  // Queues the request; its ticket in the send queue.
  uint64_t sendRequest(const koString& name, const vzInvokeData* arguments);
  // Sends the request under the current counter and waits at most the
  // invoke time-out for a reply carrying it; true with the reply in result.
  bool tryOnce(const koString& name, const vzInvokeData& arguments, vzInvokeData& result);

  RemoteInvokeNotifyProc _notify;
  void* _user;
  const uint32_t _caller;
  std::atomic<uint32_t> _counter{0};  // the current or next invocation

  // How long a call looks for its reply before it sleeps.
  static constexpr std::chrono::microseconds kReplySpin{50};

  std::mutex _replyMutex;  // guards the reply slot
  std::condition_variable _replyArrived;
  uint32_t _replyCounter = 0xFFFFFFFF;
  vzInvokeData _replyData;
  std::atomic<uint32_t> _replied{0xFFFFFFFF};  // the reply counter, once the slot holds it
  // The last call that was to be asked again got no reply (invoking thread).
  bool _unanswered = false;
};
