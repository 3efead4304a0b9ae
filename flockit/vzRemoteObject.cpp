/*
 * Serves remote requests: receive parses each one, answers a repeat of a caller's last answered
 * request from its kept entry, drops an older copy, and otherwise runs the handler. When the
 * handler wrote a result, keep stores it per caller in _served before sendReply posts it through
 * the send queue. _requests orders the entries by when their caller was last heard from.
 */
#include "vzRemoteObject.h"

#include <algorithm>
#include <cstring>

#include "remote_message.h"
#include "zesendqueue.h"

vzRemoteObject::vzRemoteObject(RemoteInvokeHandlerProc handler, void* user)
    : _handler(handler), _user(user) {}

vzRemoteObject::~vzRemoteObject() { stopThread(); }

vzRemoteObject::Served* vzRemoteObject::servedFor(uint32_t caller) {
  for (Served& served : _served)
    if (served.caller == caller) return &served;
  return nullptr;
}

void vzRemoteObject::keep(uint32_t caller, uint32_t counter, const vzInvokeData& reply) {
  Served* served = servedFor(caller);
  // With no entry for the caller, a new one is added while fewer than kMaxCallers are kept;
  // otherwise the entry with the smallest heard, the caller heard from least recently, is reused.
  if (served == nullptr && _served.size() < kMaxCallers) served = &_served.emplace_back();
  if (served == nullptr)
    served = &*std::min_element(_served.begin(), _served.end(),
                                [](const Served& a, const Served& b) { return a.heard < b.heard; });
  served->caller = caller;
  served->counter = counter;
  served->heard = _requests;
  served->reply.assign(reply.getData(), reply.getData() + reply.getDataLength());
}

void vzRemoteObject::sendReply(uint32_t counter, uint32_t caller, const unsigned char* reply, uint32_t length) {
  writeRemoteInvokeReply(_queue->begin(), counter, caller, reply, length);
  _queue->post();
}

void vzRemoteObject::receive(char* data, unsigned length) {
  if (_handler == nullptr) return;
  RemoteInvokeRequest request;
  if (!parseRemoteInvokeRequest(data, length, request)) return;
  ++_requests;
  // Counters run on from each call to the next (and wrap): a repeat of the
  // last request answered is answered as it was, a copy of an earlier one
  // dropped.
  if (Served* served = servedFor(request.caller)) {
    served->heard = _requests;
    // Signed difference of wrapping counters: kept 0xFFFFFFFF and request 0 give 1, a new call;
    // equal gives 0, a repeat answered with the kept reply; negative is a stale copy, dropped.
    const auto behind = static_cast<int32_t>(request.counter - served->counter);
    if (behind == 0)
      sendReply(request.counter, request.caller, served->reply.data(), static_cast<uint32_t>(served->reply.size()));
    if (behind <= 0) return;
  }
  _arguments.setDataLength(request.argumentLength);
  if (request.argumentLength > 0)
    std::memcpy(_arguments.getData(), request.arguments, request.argumentLength);
  _result.reset();
  _requestCaller = request.caller;
  _loseReply = false;
  _handler(koString(request.name), _arguments, _result, _user);
  // An empty result is neither kept nor answered, so the caller's entry keeps its earlier request.
  if (_result.getDataLength() == 0) return;
  keep(request.caller, request.counter, _result);
  if (!_loseReply) sendReply(request.counter, request.caller, _result.getData(), _result.getDataLength());
}
