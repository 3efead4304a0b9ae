// The engine's settings: the settings file (section "Sender", 37 keys: the
// 34 of orrin_settings_file.h through the engine's own operations, then the
// still picture's and the digital clock's), and the registry values read at
// start and written at shutdown. What is read is outside input: each value
// goes through its setter, which refuses what is out of range; what is
// refused is reported and changes nothing.
#include "Orrin.h"
#include "koRegistry.h"
#include "orrin_filters.h"
#include "orrin_rules.h"
#include "orrin_settings_file.h"
#include "settings_file_access.h"

namespace {

constexpr const char* kProductKey = "1.1.1.1";
constexpr const char* kSection = "Sender";

const char* trueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// Every key of section "Sender": the 34 of the operations, then the still
// picture's and the digital clock's; false when the file could not be
// written (any key).
bool Orrin::writeIniFile(const koString& path) {
  auto guard = lock();
  if (!engines::isWritableFile(path)) return false;
  orrin::SettingsEntries entries;
  orrin::askSettings(*this, {}, entries);
  entries.push_back({"StillPictureFilePath", _stillPicture ? _stillPicture->getFilename() : koString()});
  entries.push_back({"DigitalClockHeaderString", _digitalClock ? _digitalClock->getHeaderString() : koString()});
  entries.push_back({"DigitalClockFooterString", _digitalClock ? _digitalClock->getFooterString() : koString()});
  return engines::writeSettings(path, orrin::kSettingsSection, entries);
}

// One frozen span under the engine lock: no remote call interleaves, the
// graph is torn down once and built once, and one announcement leaves (on
// the group the file names). False only for a path that names no readable
// regular file.
bool Orrin::readIniFile(const koString& path) {
  auto guard = lock();
  if (!engines::isReadableFile(path) || !_graphManager) return false;
  const orrin::SettingsFileReader file(path);
  freeze(true);
  orrin::applySettings(*this, file, {});
  if (_stillPicture) _stillPicture->setFilename(file.text("StillPictureFilePath", _stillPicture->getFilename()));
  if (_digitalClock) {
    _digitalClock->setHeaderString(file.text("DigitalClockHeaderString", _digitalClock->getHeaderString()));
    _digitalClock->setFooterString(file.text("DigitalClockFooterString", _digitalClock->getFooterString()));
  }
  freeze(false);
  if (_focusDisplay == orrin::FocusImageCompound)
    _status.imageCompoundMainVideoResolution = _reshaperMain->getActualOutputVideoResolution();
  announce();
  return true;
}

// Applied through the setters while frozen and with the status transmission
// off; no graph exists yet, so nothing is torn down or built here.
void Orrin::loadRegistry() {
  auto guard = lock();
  koRegistry registry;
  registry.createKey(kProductKey, koRegistry::CurrentUser);
  changeStatusSender([](HeraldaSender& s) { s.setTransmissionOn(false); });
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
    const int found = orrin::findByName(count, registry.readString(kSection, name, current), nameOf);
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
  changeStatusSender([](HeraldaSender& s) { s.setTransmissionOn(true); });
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
