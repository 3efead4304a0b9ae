#include "pellam_skeleton.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "Pellam.h"
#include "remote_call.h"
#include "work_queue.h"

namespace {

// The calls carried out on the work thread, in the order they came; a call
// of one of these names replaces the one of that name still waiting, but
// freeze on and off never merge.
constexpr std::string_view kLong[] = {"freeze", "setStart", "computeVideoWindow"};

// The call's work key; -1 for a call carried out on the channel's thread.
int workKey(const koString& name) {
  const auto found = std::find(std::begin(kLong), std::end(kLong), std::string_view(name.c_str()));
  if (found == std::end(kLong)) return -1;
  return found == std::begin(kLong) ? 0 : pellam::WorkQueue::kRemoteKeys + static_cast<int>(found - std::begin(kLong));
}

}  // namespace

PellamEngineSkel::PellamEngineSkel(Pellam* engine) : PellamSkel(engine), _engine(engine) {}

PellamEngineSkel::~PellamEngineSkel() { _remoteObject = nullptr; }

// A handed call holds the skeleton until it ran or was dropped.
void PellamEngineSkel::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  const int key = workKey(name);
  if (key >= 0) {
    koObjectPtr<PellamEngineSkel> self(this);
    _engine->handRemote(key, [self, name, in]() mutable {
      engines::RemoteCallScope remote;
      vzInvokeData none;
      self->PellamSkel::invoke(name, in, none);
    });
    return;
  }
  engines::RemoteCallScope remote;
  PellamSkel::invoke(name, in, out);
}
