#include "orrin_skeleton.h"

#include "koNotify.h"
#include "remote_call.h"
#include "work_queue.h"

namespace {

// The setters that stop and rebuild the graph or reconfigure the senders,
// and the two layout calls, which wait for a graph change in progress; not
// those that move the channel, which the channel's thread follows. A query
// does not wait for them: it answers what the engine holds then. Calls run
// in the order they came; a call of one of these names replaces the one of
// that name still waiting, but freeze on and off (first) never merge.
constexpr const char* kLong[] = {
    "freeze", "setStart", "setTransmissionCount", "setPacketSize",
    "setVideoSenderMainMaxTransmissionRate", "setVideoSenderSubMaxTransmissionRate",
    "setAudioSenderMaxTransmissionRate", "setPointerSenderMaxTransmissionRate",
    "setStatusSenderMaxTransmissionRate", "setVideoSource", "setAudioSource", "setVideoEncoder", "setAudioEncoder",
    "setFocusDisplay", "setFocusFrameVisible", "setVideoResolution", "setPartialZoomSourceVideoResolution",
    "setImageCompoundBaseVideoResolution", "setImageCompoundAdditionalVideoResolution", "setDirectVideoModeOn",
    "setDVInterleavedModeOn", "computeVideoWindow", "computeFocusRegion"};

}  // namespace

OrrinEngineSkel::OrrinEngineSkel(OrrinIf* engine)
    : OrrinSkel(engine), _work(std::make_unique<engines::WorkQueue>([](int key, std::size_t waiting) {
        koNotify::post(koNotify::Warn, "remote call %s dropped: %zu calls wait already", kLong[key], waiting);
      })) {}

// The channel stops (after the request in flight) before the work thread.
OrrinEngineSkel::~OrrinEngineSkel() {
  _remoteObject = nullptr;
  _work->stop();
}

bool OrrinEngineSkel::settle(std::chrono::milliseconds limit) { return _work->settle(limit); }

void OrrinEngineSkel::stopWork() { _work->stop(); }

// The skeleton outlives its work: its destructor stops the work thread.
void OrrinEngineSkel::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  const int key = engines::workKey(kLong, name, 0);
  if (key >= 0) {
    _work->post(key, [this, name, in]() mutable {
      engines::RemoteCallScope remote;
      vzInvokeData none;
      OrrinSkel::invoke(name, in, none);
    });
    return;
  }
  engines::RemoteCallScope remote;
  OrrinSkel::invoke(name, in, out);
}
