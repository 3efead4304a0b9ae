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

  // This caller's identity in its requests, drawn at random at construction.
  uint32_t getCallerIdentity() const { return _caller; }
  uint32_t getInvokeCounter() const { return _counter; }

 protected:
  ~vzRemoteInterface() override;
  void receive(char* data, unsigned length) override;

 private:
  // Queues the request; its ticket in the send queue.
  uint64_t sendRequest(const koString& name, const vzInvokeData* arguments);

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
};
