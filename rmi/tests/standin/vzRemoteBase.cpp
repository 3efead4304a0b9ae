/*
 * Carries a request in-process from one open end to each matching serving end, all under the one
 * shared lock, and hands back the first qualifying reply.
 */
#include "vzRemoteBase.h"

#include "vzRemoteObject.h"

bool vzRemoteBase::deliver(const koString& name, const vzInvokeData& arguments,
                           vzInvokeData& result) {
  std::lock_guard<std::recursive_mutex> guard(lock());
  if (!_open || !_settings) return false;
  bool answered = false;
  const std::vector<vzRemoteBase*> targets = servers();
  for (vzRemoteBase* base : targets) {
    auto* server = dynamic_cast<vzRemoteObject*>(base);
    if (!server || !server->_settings) continue;
    const vzRMIProperty& to = *server->_settings;
    if (to.getAddress() != _settings->getAddress() ||
        to.getPort(vzRMIProperty::ReceivePortID) != _settings->getPort(vzRMIProperty::SendPortID)) {
      continue;
    }
    vzInvokeData reply;
    // Every matching server still serves after an answer, but only the first reply whose send port
    // meets this end's receive port is kept.
    if (!server->serve(name, arguments, reply) || answered) continue;
    if (to.getAddress() == _settings->getAddress() &&
        to.getPort(vzRMIProperty::SendPortID) == _settings->getPort(vzRMIProperty::ReceivePortID)) {
      result = reply;
      answered = true;
    }
  }
  return answered;
}
