// The engine's settings: the settings file (section "Sender", 37 keys)
// written and read through the engine's own operations, and the registry
// values read at start and written at shutdown. What is read is outside
// input: each value goes through its setter, which refuses what is out of
// range; what is refused is reported and changes nothing.
#include <sys/stat.h>

#include <cstdio>

#include "Orrin.h"
#include "koIniFile.h"
#include "koNotify.h"
#include "koRegistry.h"
#include "orrin_filters.h"
#include "orrin_rules.h"
#include "rmilink/rmi_codec.h"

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

constexpr const char* kFileSection = "Sender";

koString number(int value) { return koString(value); }
koString boolText(bool value) { return value ? "true" : "false"; }

// Reads the keys of one settings file, each with the text of its current
// value as default (so a missing key changes nothing), and reports the
// values it cannot use.
class SettingsReader {
 public:
  explicit SettingsReader(const koString& path) : _path(path), _file(path) {}

  koString text(const char* key, const koString& current) const { return _file.readString(kFileSection, key, current); }

  bool flag(const char* key, bool current, bool& value) const {
    const koString t = text(key, boolText(current));
    return orrin::parseBool(t.c_str(), value) || refuse(key, t);
  }
  bool integer(const char* key, int current, int& value) const {
    const koString t = text(key, number(current));
    return orrin::parseInt(t.c_str(), value) || refuse(key, t);
  }
  bool name(const char* key, orrin::Names names, int current, int& value) const {
    const koString t = text(key, orrin::nameOf(names, current));
    return orrin::valueOf(names, t.c_str(), value) || refuse(key, t);
  }
  // False after a report, so a caller can write `ok || refuse(...)`.
  bool refuse(const char* key, const koString& value) const {
    koNotify::post(koNotify::Warn, "settings file %s: %s=%s is not used", _path.c_str(), key,
                   value.isEmpty() ? "" : value.c_str());
    return false;
  }

 private:
  koString _path;
  koIniFile _file;
};

// Applies `value` through `set` and reports it when the setter refused it
// (the value read back differs).
template <typename Set, typename Get, typename T>
void applyChecked(const SettingsReader& reader, const char* key, Set set, Get get, T value) {
  set(value);
  if (get() != value) reader.refuse(key, koString(static_cast<int>(value)));
}

bool isRegularFile(const koString& path) {
  struct stat info {};
  return !path.isEmpty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Every key of section "Sender" from the operations; false when the file
// could not be written (any key).
bool Orrin::writeIniFile(const koString& path) {
  auto guard = lock();
  if (path.isEmpty()) return false;
  std::FILE* probe = std::fopen(path.c_str(), "ab");
  if (!probe) return false;
  std::fclose(probe);
  koIniFile file(path);
  bool ok = true;
  auto put = [&](const char* key, const koString& value) { ok = file.writeString(kFileSection, key, value) && ok; };
  using orrin::Names;
  using orrin::nameOf;
  put("VideoTransmissionOn", boolText(getVideoTransmissionOn()));
  put("AudioTransmissionOn", boolText(getAudioTransmissionOn()));
  put("FocusTransmissionOn", boolText(getFocusTransmissionOn()));
  put("MulticastAddress", koString(getAddress()));
  put("MulticastTimeToLive", number(static_cast<int>(getTimeToLive())));
  put("MulticastTransmissionCount", number(static_cast<int>(getTransmissionCount())));
  put("MulticastPacketSize", number(static_cast<int>(getPacketSize())));
  put("VideoSenderMainMaxTransmissionRate", number(getVideoSenderMainMaxTransmissionRate()));
  put("VideoSenderSubMaxTransmissionRate", number(getVideoSenderSubMaxTransmissionRate()));
  put("AudioSenderMaxTransmissionRate", number(getAudioSenderMaxTransmissionRate()));
  put("PointerSenderReceiverMaxTransmissionRate", number(getPointerSenderMaxTransmissionRate()));
  put("StatusSenderMaxTransmissionRate", number(getStatusSenderMaxTransmissionRate()));
  put("VideoSource", koString(getVideoSourceFriendlyName(getVideoSource())));
  put("AudioSource", koString(getAudioSourceFriendlyName(getAudioSource())));
  put("VideoEncoder", koString(getVideoEncoderFriendlyName(getVideoEncoder())));
  put("AudioEncoder", koString(getAudioEncoderFriendlyName(getAudioEncoder())));
  put("FocusDisplay", nameOf(Names::FocusDisplay, getFocusDisplay()));
  put("FocusDisplayFocusFrameVisible", boolText(getFocusFrameVisible()));
  put("FocusDisplayVideoResolution", nameOf(Names::VideoResolution, getVideoResolution()));
  put("FocusDisplayPartialZoomSourceVideoResolution", nameOf(Names::VideoResolution, getPartialZoomSourceVideoResolution()));
  put("FocusDisplayPartialZoomOutputVideoResolution", nameOf(Names::VideoResolution, getPartialZoomOutputVideoResolution()));
  put("FocusDisplayBulgelensVideoResolution", nameOf(Names::VideoResolution, getBulgelensOutputVideoResolution()));
  put("FocusDisplayBulgelensMaskType", nameOf(Names::MaskType, getBulgelensMaskType()));
  int width = 0, height = 0;
  getBulgelensMaskSize(width, height);
  put("FocusDisplayBulgelensMaskWidth", number(width));
  put("FocusDisplayBulgelensMaskHeight", number(height));
  put("FocusDisplayImageCompoundBaseVideoResolution", nameOf(Names::VideoResolution, getImageCompoundBaseVideoResolution()));
  put("FocusDisplayImageCompoundAdditionalVideoResolution",
      nameOf(Names::VideoResolution, getImageCompoundAdditionalVideoResolution()));
  put("FocusDisplayImageCompoundMaskType", nameOf(Names::MaskType, getImageCompoundMaskType()));
  put("FocusDisplayImageCompoundBlendingType", nameOf(Names::BlendingType, getImageCompoundBlendingType()));
  put("FocusCoordinate", nameOf(Names::Coordinate, getFocusCoordinate()));
  put("DirectVideoMode", boolText(getDirectVideoModeOn()));
  put("DVInterleavedMode", boolText(getDVInterleavedModeOn()));
  put("CaptionOn", boolText(getCaptionOn()));
  put("Caption", koString(getCaption()));
  put("StillPictureFilePath", _stillPicture ? _stillPicture->getFilename() : koString());
  put("DigitalClockHeaderString", _digitalClock ? _digitalClock->getHeaderString() : koString());
  put("DigitalClockFooterString", _digitalClock ? _digitalClock->getFooterString() : koString());
  return ok;
}

// One frozen span under the engine lock: no remote call interleaves, the
// graph is torn down once and built once, and one announcement leaves (on
// the group the file names). False only for a path that names no readable
// regular file.
bool Orrin::readIniFile(const koString& path) {
  auto guard = lock();
  if (!isRegularFile(path) || !_graphManager) return false;
  if (std::FILE* probe = std::fopen(path.c_str(), "rb"))
    std::fclose(probe);
  else
    return false;
  using orrin::Names;
  const SettingsReader file(path);
  freeze(true);

  auto flag = [&](const char* key, bool current, void (Orrin::*set)(bool)) {
    bool value = false;
    if (file.flag(key, current, value)) (this->*set)(value);
  };
  flag("VideoTransmissionOn", getVideoTransmissionOn(), &Orrin::setVideoTransmissionOn);
  flag("AudioTransmissionOn", getAudioTransmissionOn(), &Orrin::setAudioTransmissionOn);
  flag("FocusTransmissionOn", getFocusTransmissionOn(), &Orrin::setFocusTransmissionOn);

  // The channel: all four keys first, then applied in this order. A file
  // may name only a numeric multicast group.
  const koString address = file.text("MulticastAddress", koString(getAddress()));
  int ttl = 0, count = 0, packet = 0;
  const bool haveTtl = file.integer("MulticastTimeToLive", static_cast<int>(getTimeToLive()), ttl);
  const bool haveCount = file.integer("MulticastTransmissionCount", static_cast<int>(getTransmissionCount()), count);
  const bool havePacket = file.integer("MulticastPacketSize", static_cast<int>(getPacketSize()), packet);
  if (rmilink::isMulticastAddress(address))
    setAddress(address);
  else
    file.refuse("MulticastAddress", address);
  auto unsignedValue = [&](const char* key, bool have, int value, auto set, auto get) {
    if (!have) return;
    if (value < 0) {
      file.refuse(key, koString(value));
      return;
    }
    applyChecked(file, key, set, get, static_cast<unsigned>(value));
  };
  unsignedValue("MulticastTimeToLive", haveTtl, ttl, [&](unsigned v) { setTimeToLive(v); },
                [&] { return static_cast<unsigned>(getTimeToLive()); });
  unsignedValue("MulticastTransmissionCount", haveCount, count, [&](unsigned v) { setTransmissionCount(v); },
                [&] { return getTransmissionCount(); });
  unsignedValue("MulticastPacketSize", havePacket, packet, [&](unsigned v) { setPacketSize(v); },
                [&] { return getPacketSize(); });

  auto integer = [&](const char* key, void (Orrin::*set)(int), int (Orrin::*get)() const) {
    int value = 0;
    if (file.integer(key, (this->*get)(), value))
      applyChecked(file, key, [&](int v) { (this->*set)(v); }, [&] { return (this->*get)(); }, value);
  };
  integer("VideoSenderMainMaxTransmissionRate", &Orrin::setVideoSenderMainMaxTransmissionRate,
          &Orrin::getVideoSenderMainMaxTransmissionRate);
  integer("VideoSenderSubMaxTransmissionRate", &Orrin::setVideoSenderSubMaxTransmissionRate,
          &Orrin::getVideoSenderSubMaxTransmissionRate);
  integer("AudioSenderMaxTransmissionRate", &Orrin::setAudioSenderMaxTransmissionRate,
          &Orrin::getAudioSenderMaxTransmissionRate);
  integer("PointerSenderReceiverMaxTransmissionRate", &Orrin::setPointerSenderMaxTransmissionRate,
          &Orrin::getPointerSenderMaxTransmissionRate);
  integer("StatusSenderMaxTransmissionRate", &Orrin::setStatusSenderMaxTransmissionRate,
          &Orrin::getStatusSenderMaxTransmissionRate);

  // Sources and encoders by the first entry of that name.
  auto select = [&](const char* key, int entries, int current, auto nameOf, void (Orrin::*set)(int)) {
    const koString wanted = file.text(key, nameOf(current));
    const int found = findByName(entries, wanted, nameOf);
    if (found >= 0)
      (this->*set)(found);
    else
      file.refuse(key, wanted);
  };
  select("VideoSource", getNumVideoSources(), getVideoSource(),
         [&](int i) { return koString(getVideoSourceFriendlyName(i)); }, &Orrin::setVideoSource);
  select("AudioSource", getNumAudioSources(), getAudioSource(),
         [&](int i) { return koString(getAudioSourceFriendlyName(i)); }, &Orrin::setAudioSource);
  select("VideoEncoder", getNumVideoEncoder(), getVideoEncoder(),
         [&](int i) { return koString(getVideoEncoderFriendlyName(i)); }, &Orrin::setVideoEncoder);
  select("AudioEncoder", getNumAudioEncoder(), getAudioEncoder(),
         [&](int i) { return koString(getAudioEncoderFriendlyName(i)); }, &Orrin::setAudioEncoder);

  auto named = [&](const char* key, Names names, void (Orrin::*set)(int), int (Orrin::*get)() const) {
    int value = 0;
    if (file.name(key, names, (this->*get)(), value))
      applyChecked(file, key, [&](int v) { (this->*set)(v); }, [&] { return (this->*get)(); }, value);
  };
  named("FocusDisplay", Names::FocusDisplay, &Orrin::setFocusDisplay, &Orrin::getFocusDisplay);
  flag("FocusDisplayFocusFrameVisible", getFocusFrameVisible(), &Orrin::setFocusFrameVisible);
  named("FocusDisplayVideoResolution", Names::VideoResolution, &Orrin::setVideoResolution, &Orrin::getVideoResolution);
  named("FocusDisplayPartialZoomSourceVideoResolution", Names::VideoResolution,
        &Orrin::setPartialZoomSourceVideoResolution, &Orrin::getPartialZoomSourceVideoResolution);
  named("FocusDisplayPartialZoomOutputVideoResolution", Names::VideoResolution,
        &Orrin::setPartialZoomOutputVideoResolution, &Orrin::getPartialZoomOutputVideoResolution);
  named("FocusDisplayBulgelensVideoResolution", Names::VideoResolution, &Orrin::setBulgelensOutputVideoResolution,
        &Orrin::getBulgelensOutputVideoResolution);
  named("FocusDisplayBulgelensMaskType", Names::MaskType, &Orrin::setBulgelensMaskType, &Orrin::getBulgelensMaskType);
  int width = 0, height = 0, newWidth = 0, newHeight = 0;
  getBulgelensMaskSize(width, height);
  const bool haveWidth = file.integer("FocusDisplayBulgelensMaskWidth", width, newWidth);
  const bool haveHeight = file.integer("FocusDisplayBulgelensMaskHeight", height, newHeight);
  if (haveWidth && haveHeight) {
    setBulgelensMaskSize(newWidth, newHeight);
    getBulgelensMaskSize(width, height);
    if (width != newWidth || height != newHeight)
      file.refuse("FocusDisplayBulgelensMaskWidth/Height", koString(newWidth) + "x" + koString(newHeight));
  }
  named("FocusDisplayImageCompoundBaseVideoResolution", Names::VideoResolution,
        &Orrin::setImageCompoundBaseVideoResolution, &Orrin::getImageCompoundBaseVideoResolution);
  named("FocusDisplayImageCompoundAdditionalVideoResolution", Names::VideoResolution,
        &Orrin::setImageCompoundAdditionalVideoResolution, &Orrin::getImageCompoundAdditionalVideoResolution);
  named("FocusDisplayImageCompoundMaskType", Names::MaskType, &Orrin::setImageCompoundMaskType,
        &Orrin::getImageCompoundMaskType);
  named("FocusDisplayImageCompoundBlendingType", Names::BlendingType, &Orrin::setImageCompoundBlendingType,
        &Orrin::getImageCompoundBlendingType);
  named("FocusCoordinate", Names::Coordinate, &Orrin::setFocusCoordinate, &Orrin::getFocusCoordinate);
  flag("DirectVideoMode", getDirectVideoModeOn(), &Orrin::setDirectVideoModeOn);
  flag("DVInterleavedMode", getDVInterleavedModeOn(), &Orrin::setDVInterleavedModeOn);
  flag("CaptionOn", getCaptionOn(), &Orrin::setCaptionOn);
  setCaption(file.text("Caption", koString(getCaption())));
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
