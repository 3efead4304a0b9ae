// The engine's registry values (section "Sender"), read at start and
// written at shutdown, and the two general registry functions of the flat
// interface. Values are outside input: each goes through its setter, which
// refuses what is out of range.
#include "HeraldaSender.h"
#include "Orrin.h"
#include "koRegistry.h"

namespace {

constexpr const char* kProductKey = "1.1.1.1";
constexpr const char* kSection = "Sender";

// The first entry whose display name equals the text; -1 for none.
template <typename NameOf>
int findByName(int count, const koString& name, NameOf nameOf) {
  if (name.isEmpty()) return -1;
  for (int i = 0; i < count; ++i)
    if (nameOf(i) == name) return i;
  return -1;
}

const char* trueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// Applied through the setters while frozen and with the status transmission
// off; no graph exists yet, so nothing is torn down or built here.
void Orrin::loadRegistry() {
  auto guard = lock();
  koRegistry registry;
  registry.createKey(kProductKey, koRegistry::CurrentUser);
  _statusSender->setTransmissionOn(false);
  _frozen = true;

  auto rate = [&](const char* name, int current) {
    return static_cast<int>(registry.readUInt(kSection, name, static_cast<unsigned>(current)));
  };
  setVideoSenderMainMaxTransmissionRate(rate("VideoSenderMainMaxTransmissionRate", getVideoSenderMainMaxTransmissionRate()));
  setVideoSenderSubMaxTransmissionRate(rate("VideoSenderSubMaxTransmissionRate", getVideoSenderSubMaxTransmissionRate()));
  setAudioSenderMaxTransmissionRate(rate("AudioSenderMaxTransmissionRate", getAudioSenderMaxTransmissionRate()));
  setPointerSenderMaxTransmissionRate(
      rate("PointerSenderReceiverMaxTransmissionRate", getPointerSenderMaxTransmissionRate()));
  setStatusSenderMaxTransmissionRate(rate("StatusSenderMaxTransmissionRate", getStatusSenderMaxTransmissionRate()));

  auto select = [&](const char* name, int count, const koString& current, auto nameOf, auto setter) {
    const int found = findByName(count, registry.readString(kSection, name, current), nameOf);
    if (found >= 0) (this->*setter)(found);
  };
  select("VideoSource", getNumVideoSources(), koString(getVideoSourceFriendlyName(getVideoSource())),
         [&](int i) { return koString(getVideoSourceFriendlyName(i)); }, &Orrin::setVideoSource);
  select("AudioSource", getNumAudioSources(), koString(getAudioSourceFriendlyName(getAudioSource())),
         [&](int i) { return koString(getAudioSourceFriendlyName(i)); }, &Orrin::setAudioSource);
  select("VideoEncoder", getNumVideoEncoder(), koString(getVideoEncoderFriendlyName(getVideoEncoder())),
         [&](int i) { return koString(getVideoEncoderFriendlyName(i)); }, &Orrin::setVideoEncoder);
  select("AudioEncoder", getNumAudioEncoder(), koString(getAudioEncoderFriendlyName(getAudioEncoder())),
         [&](int i) { return koString(getAudioEncoderFriendlyName(i)); }, &Orrin::setAudioEncoder);

  koString policy = registry.readString(kSection, "VideoWindowPolicy",
                                        getVideoWindowPolicy() == orrin::FitToWindow ? "FitToWindow" : "OriginalSize");
  policy.toLower();
  setVideoWindowPolicy(policy == "fittowindow" ? orrin::FitToWindow : orrin::OriginalSize);
  auto flag = [&](const char* name, bool current) {
    koString text = registry.readString(kSection, name, trueFalse(current));
    text.toLower();
    return text == "true";
  };
  setKeepVideoAspect(flag("KeepVideoAspect", getKeepVideoAspect()));
  setFitWindowToVideo(flag("FitWindowToVideo", getFitWindowToVideo()));

  _frozen = false;
  _statusSender->setTransmissionOn(true);
  registry.closeKey();
}

void Orrin::saveRegistry() {
  auto guard = lock();
  koRegistry registry;
  registry.createKey(kProductKey, koRegistry::CurrentUser);
  auto rate = [&](const char* name, int value) { registry.writeUInt(kSection, name, static_cast<unsigned>(value)); };
  rate("VideoSenderMainMaxTransmissionRate", getVideoSenderMainMaxTransmissionRate());
  rate("VideoSenderSubMaxTransmissionRate", getVideoSenderSubMaxTransmissionRate());
  rate("AudioSenderMaxTransmissionRate", getAudioSenderMaxTransmissionRate());
  rate("PointerSenderReceiverMaxTransmissionRate", getPointerSenderMaxTransmissionRate());
  rate("StatusSenderMaxTransmissionRate", getStatusSenderMaxTransmissionRate());
  registry.writeString(kSection, "VideoSource", getVideoSourceFriendlyName(getVideoSource()));
  registry.writeString(kSection, "AudioSource", getAudioSourceFriendlyName(getAudioSource()));
  registry.writeString(kSection, "VideoEncoder", getVideoEncoderFriendlyName(getVideoEncoder()));
  registry.writeString(kSection, "AudioEncoder", getAudioEncoderFriendlyName(getAudioEncoder()));
  registry.writeString(kSection, "VideoWindowPolicy",
                       getVideoWindowPolicy() == orrin::FitToWindow ? "FitToWindow" : "OriginalSize");
  registry.writeString(kSection, "KeepVideoAspect", trueFalse(getKeepVideoAspect()));
  registry.writeString(kSection, "FitWindowToVideo", trueFalse(getFitWindowToVideo()));
  registry.closeKey();
}
