#include "orrin_skeleton.h"

namespace {
thread_local bool tRemoteCall = false;
}  // namespace

// The channel stops (after the request in flight) before this object goes.
OrrinEngineSkel::~OrrinEngineSkel() { _remoteObject = nullptr; }

bool OrrinEngineSkel::inRemoteCall() { return tRemoteCall; }

void OrrinEngineSkel::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  tRemoteCall = true;
  OrrinSkel::invoke(name, in, out);
  tRemoteCall = false;
}
