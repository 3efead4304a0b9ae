#include "pellam_skeleton.h"

#include "remote_call.h"

PellamEngineSkel::~PellamEngineSkel() { _remoteObject = nullptr; }

void PellamEngineSkel::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  engines::RemoteCallScope remote;
  PellamSkel::invoke(name, in, out);
}
