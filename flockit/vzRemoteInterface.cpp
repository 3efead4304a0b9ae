#include "vzRemoteInterface.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "random_draw.h"
#include "remote_message.h"
#include "zesendqueue.h"

vzRemoteInterface::vzRemoteInterface(RemoteInvokeNotifyProc notify, void* user)
    : _notify(notify), _user(user), _caller(vzRandomBits()) {}

vzRemoteInterface::~vzRemoteInterface() { stopThread(); }

uint64_t vzRemoteInterface::sendRequest(const koString& name, const vzInvokeData* arguments) {
  const uint32_t argumentLength = arguments != nullptr ? arguments->getDataLength() : 0;
  // Not while the channel moves: a move sends what is queued on the old channel first.
  std::lock_guard<std::recursive_mutex> guard(_channelLock);
  writeRemoteInvokeRequest(_queue->begin(), _counter, _caller, name.c_str(), name.length(),
                           argumentLength > 0 ? arguments->getData() : nullptr, argumentLength);
  return _queue->post();
}

bool vzRemoteInterface::invoke(const koString& name) {
  if (name.isEmpty()) return false;
  sendRequest(name, nullptr);
  ++_counter;
  if (_notify != nullptr) _notify(name, true, _user);
  return true;
}

bool vzRemoteInterface::invoke(const koString& name, const vzInvokeData& arguments) {
  if (name.isEmpty()) return false;
  sendRequest(name, &arguments);
  ++_counter;
  if (_notify != nullptr) _notify(name, true, _user);
  return true;
}

bool vzRemoteInterface::invoke(const koString& name, const vzInvokeData& arguments,
                               vzInvokeData& result) {
  return invoke(name, arguments, result, 1);
}

bool vzRemoteInterface::invoke(const koString& name, const vzInvokeData& arguments, vzInvokeData& result,
                               unsigned tries) {
  if (name.isEmpty()) return false;
  result.reset();
  if (_unanswered) tries = 1;
  bool succeeded = false;
  for (unsigned n = 0; n < std::max(tries, 1u) && !succeeded; ++n) succeeded = tryOnce(name, arguments, result);
  if (tries > 1) _unanswered = !succeeded;
  if (succeeded) _unanswered = false;
  ++_counter;
  if (_notify != nullptr) _notify(name, succeeded, _user);
  return succeeded;
}

bool vzRemoteInterface::tryOnce(const koString& name, const vzInvokeData& arguments, vzInvokeData& result) {
  const uint32_t counter = _counter;
  // The time-out runs from the moment the request's first copy is on the wire; its
  // repeats follow while we wait.
  _queue->waitOnWire(sendRequest(name, &arguments));

  // At the fastest settings a reply comes within some tens of microseconds: for
  // that long we look for it without sleeping, which saves this thread a wake-up
  // as long as the round trip. Then the reply wakes us at once; the 1 ms step only
  // bounds how late a changed time-out is noticed.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  while (_replied.load() != counter && Clock::now() - start < kReplySpin) {
  }
  std::unique_lock lock(_replyMutex);
  for (;;) {
    const unsigned timeout = getProperty() ? getProperty()->getInvokeTimeout() : 0;
    const auto deadline = start + std::chrono::milliseconds(timeout);
    const auto now = Clock::now();
    if (now >= deadline) return false;
    if (_replyCounter == counter) {
      result = _replyData;
      return true;
    }
    _replyArrived.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(1)));
  }
}

void vzRemoteInterface::receive(char* data, unsigned length) {
  RemoteInvokeReply reply;
  if (!parseRemoteInvokeReply(data, length, reply)) return;
  if (reply.counter != _counter || reply.caller != _caller) return;
  {
    std::lock_guard lock(_replyMutex);
    _replyCounter = reply.counter;
    _replyData.setDataLength(reply.resultLength);
    if (reply.resultLength > 0) std::memcpy(_replyData.getData(), reply.result, reply.resultLength);
  }
  _replied.store(reply.counter);
  _replyArrived.notify_all();
}
