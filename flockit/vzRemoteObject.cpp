#include "vzRemoteObject.h"

#include <cstring>

#include "remote_message.h"
#include "zesendqueue.h"

vzRemoteObject::vzRemoteObject(RemoteInvokeHandlerProc handler, void* user)
    : _handler(handler), _user(user) {}

vzRemoteObject::~vzRemoteObject() { stopThread(); }

void vzRemoteObject::receive(char* data, unsigned length) {
  if (_handler == nullptr) return;
  RemoteInvokeRequest request;
  if (!parseRemoteInvokeRequest(data, length, request)) return;
  _arguments.setDataLength(request.argumentLength);
  if (request.argumentLength > 0)
    std::memcpy(_arguments.getData(), request.arguments, request.argumentLength);
  _result.reset();
  _requestCaller = request.caller;
  _handler(koString(request.name), _arguments, _result, _user);
  if (_result.getDataLength() == 0) return;
  writeRemoteInvokeReply(_queue->begin(), request.counter, request.caller, _result.getData(),
                         _result.getDataLength());
  _queue->post();
}
