#include "pellam_skeleton.h"

#include "Pellam.h"
#include "remote_call.h"
#include "work_queue.h"

namespace {

// The calls carried out on the work thread, in the order they came; a call
// of one of these names replaces the one of that name still waiting, but
// freeze on and off never merge.
constexpr const char* kLong[] = {"freeze", "setStart", "computeVideoWindow"};

}  // namespace

PellamEngineSkel::PellamEngineSkel(PellamIf* engine, Hand hand) : PellamSkel(engine), _hand(std::move(hand)) {}

PellamEngineSkel::~PellamEngineSkel() { _remoteObject = nullptr; }

// A handed call holds the skeleton until it ran or was dropped.
void PellamEngineSkel::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  const int key = engines::workKey(kLong, name, pellam::kRemoteKeys);
  if (key >= 0) {
    koObjectPtr<PellamEngineSkel> self(this);
    _hand(key, [self, name, in]() mutable {
      engines::RemoteCallScope remote;
      vzInvokeData none;
      self->PellamSkel::invoke(name, in, none);
    });
    return;
  }
  engines::RemoteCallScope remote;
  PellamSkel::invoke(name, in, out);
}
