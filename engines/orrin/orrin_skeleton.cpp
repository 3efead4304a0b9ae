#include "orrin_skeleton.h"

#include "rmilink/rmi_codec.h"

namespace {
thread_local bool tRemoteCall = false;
}  // namespace

// A call in flight may still move the channel (a remote setAddress follows
// it): it finishes before the channel goes.
OrrinEngineSkel::~OrrinEngineSkel() {
  {
    std::lock_guard<std::mutex> guard(_callLock);
    _closing = true;
  }
  _remoteObject = nullptr;
}

bool OrrinEngineSkel::inRemoteCall() { return tRemoteCall; }

void OrrinEngineSkel::followAddress(const koString& address) {
  std::lock_guard<std::mutex> guard(_callLock);
  if (!_closing) rmilink::followAddress(*_remoteObject, address);
}

void OrrinEngineSkel::followTimeToLive(unsigned long timeToLive) {
  std::lock_guard<std::mutex> guard(_callLock);
  if (!_closing) rmilink::followTimeToLive(*_remoteObject, timeToLive);
}

void OrrinEngineSkel::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  std::lock_guard<std::mutex> guard(_callLock);
  if (_closing) return;
  tRemoteCall = true;
  OrrinSkel::invoke(name, in, out);
  tRemoteCall = false;
}
