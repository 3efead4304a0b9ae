#include "orrin_skeleton.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string_view>

#include "remote_call.h"
#include "remote_work.h"

namespace {

// The setters that stop and rebuild the graph or reconfigure the senders,
// and the two layout calls, which wait for a graph change in progress; not
// those that move the channel, which the channel's thread follows. A query
// does not wait for them: it answers what the engine holds then.
constexpr std::string_view kLong[] = {
    "setStart", "setTransmissionCount", "setPacketSize",
    "setVideoSenderMainMaxTransmissionRate", "setVideoSenderSubMaxTransmissionRate",
    "setAudioSenderMaxTransmissionRate", "setPointerSenderMaxTransmissionRate",
    "setStatusSenderMaxTransmissionRate", "setVideoSource", "setAudioSource", "setVideoEncoder", "setAudioEncoder",
    "setFocusDisplay", "setFocusFrameVisible", "setVideoResolution", "setPartialZoomSourceVideoResolution",
    "setImageCompoundBaseVideoResolution", "setImageCompoundAdditionalVideoResolution", "setDirectVideoModeOn",
    "setDVInterleavedModeOn", "freeze", "computeVideoWindow", "computeFocusRegion"};

bool isLong(const koString& name) {
  return std::find(std::begin(kLong), std::end(kLong), std::string_view(name.c_str())) != std::end(kLong);
}

}  // namespace

OrrinEngineSkel::OrrinEngineSkel(OrrinIf* engine)
    : OrrinSkel(engine),
      _work(std::make_unique<engines::RemoteWork>(
          [this](const koString& name, vzInvokeData& arguments) {
            vzInvokeData none;
            OrrinSkel::invoke(name, arguments, none);
          },
          std::initializer_list<const char*>{"freeze"})) {}

// The channel stops (after the request in flight) before the work thread.
OrrinEngineSkel::~OrrinEngineSkel() {
  _remoteObject = nullptr;
  _work->stop();
}

bool OrrinEngineSkel::settle(std::chrono::milliseconds limit) { return _work->settle(limit); }

void OrrinEngineSkel::stopWork() { _work->stop(); }

void OrrinEngineSkel::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {
  if (isLong(name)) {
    _work->hand(name, in);
    return;
  }
  engines::RemoteCallScope remote;
  OrrinSkel::invoke(name, in, out);
}
