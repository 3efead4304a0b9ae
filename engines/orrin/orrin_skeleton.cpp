#include "orrin_skeleton.h"

#include "remote_call.h"

// The channel stops (after the request in flight) before this object goes.
OrrinEngineSkel::~OrrinEngineSkel() { _remoteObject = nullptr; }

void OrrinEngineSkel::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  engines::RemoteCallScope remote;
  OrrinSkel::invoke(name, in, out);
}
