#include "orrin_settings_file.h"

#include <utility>

#include "koNotify.h"
#include "rmilink/rmi_codec.h"
#include "settings_link.h"

namespace orrin {

namespace {

constexpr const char* kSection = kSettingsSection;

koString number(int value) { return koString(value); }
koString boolText(bool value) { return value ? "true" : "false"; }

using Link = engines::SettingsLink<OrrinIf>;

}  // namespace

bool askSettings(OrrinIf& engine, const Unanswered& unanswered, SettingsEntries& entries) {
  Link link(engine, unanswered);
  auto put = [&](const char* key, koString value) {
    if (!link.stopped()) entries.push_back({key, std::move(value)});
  };
  auto flag = [&](const char* key, bool (OrrinIf::*get)() const) {
    put(key, boolText(link.ask([&](OrrinIf& e) { return (e.*get)(); })));
  };
  auto rate = [&](const char* key, int (OrrinIf::*get)() const) {
    put(key, rateText(link.ask([&](OrrinIf& e) { return (e.*get)(); })));
  };
  auto named = [&](const char* key, Names names, int (OrrinIf::*get)() const) {
    put(key, nameOf(names, link.ask([&](OrrinIf& e) { return (e.*get)(); })));
  };
  auto text = [&](const char* key, auto get) { put(key, link.ask([&](OrrinIf& e) { return koString(get(e)); })); };

  flag("VideoTransmissionOn", &OrrinIf::getVideoTransmissionOn);
  flag("AudioTransmissionOn", &OrrinIf::getAudioTransmissionOn);
  flag("FocusTransmissionOn", &OrrinIf::getFocusTransmissionOn);
  text("MulticastAddress", [](OrrinIf& e) { return e.getAddress(); });
  put("MulticastTimeToLive", number(static_cast<int>(link.ask([](OrrinIf& e) { return e.getTimeToLive(); }))));
  put("MulticastTransmissionCount",
      number(static_cast<int>(link.ask([](OrrinIf& e) { return e.getTransmissionCount(); }))));
  put("MulticastPacketSize", number(static_cast<int>(link.ask([](OrrinIf& e) { return e.getPacketSize(); }))));
  rate("VideoSenderMainMaxTransmissionRate", &OrrinIf::getVideoSenderMainMaxTransmissionRate);
  rate("VideoSenderSubMaxTransmissionRate", &OrrinIf::getVideoSenderSubMaxTransmissionRate);
  rate("AudioSenderMaxTransmissionRate", &OrrinIf::getAudioSenderMaxTransmissionRate);
  rate("PointerSenderReceiverMaxTransmissionRate", &OrrinIf::getPointerSenderMaxTransmissionRate);
  rate("StatusSenderMaxTransmissionRate", &OrrinIf::getStatusSenderMaxTransmissionRate);
  // A name needs the selected index first: two queries.
  auto selected = [&](const char* key, int (OrrinIf::*index)() const, auto nameAt) {
    const int i = link.ask([&](OrrinIf& e) { return (e.*index)(); });
    text(key, [&](OrrinIf& e) { return nameAt(e, i); });
  };
  selected("VideoSource", &OrrinIf::getVideoSource,
           [](OrrinIf& e, int i) { return e.getVideoSourceFriendlyName(i); });
  selected("AudioSource", &OrrinIf::getAudioSource,
           [](OrrinIf& e, int i) { return e.getAudioSourceFriendlyName(i); });
  selected("VideoEncoder", &OrrinIf::getVideoEncoder,
           [](OrrinIf& e, int i) { return e.getVideoEncoderFriendlyName(i); });
  selected("AudioEncoder", &OrrinIf::getAudioEncoder,
           [](OrrinIf& e, int i) { return e.getAudioEncoderFriendlyName(i); });
  named("FocusDisplay", Names::FocusDisplay, &OrrinIf::getFocusDisplay);
  flag("FocusDisplayFocusFrameVisible", &OrrinIf::getFocusFrameVisible);
  named("FocusDisplayVideoResolution", Names::VideoResolution, &OrrinIf::getVideoResolution);
  named("FocusDisplayPartialZoomSourceVideoResolution", Names::VideoResolution,
        &OrrinIf::getPartialZoomSourceVideoResolution);
  named("FocusDisplayPartialZoomOutputVideoResolution", Names::VideoResolution,
        &OrrinIf::getPartialZoomOutputVideoResolution);
  named("FocusDisplayBulgelensVideoResolution", Names::VideoResolution, &OrrinIf::getBulgelensOutputVideoResolution);
  named("FocusDisplayBulgelensMaskType", Names::MaskType, &OrrinIf::getBulgelensMaskType);
  const auto mask = link.ask([](OrrinIf& e) {
    std::pair<int, int> size;
    e.getBulgelensMaskSize(size.first, size.second);
    return size;
  });
  put("FocusDisplayBulgelensMaskWidth", number(mask.first));
  put("FocusDisplayBulgelensMaskHeight", number(mask.second));
  named("FocusDisplayImageCompoundBaseVideoResolution", Names::VideoResolution,
        &OrrinIf::getImageCompoundBaseVideoResolution);
  named("FocusDisplayImageCompoundAdditionalVideoResolution", Names::VideoResolution,
        &OrrinIf::getImageCompoundAdditionalVideoResolution);
  named("FocusDisplayImageCompoundMaskType", Names::MaskType, &OrrinIf::getImageCompoundMaskType);
  named("FocusDisplayImageCompoundBlendingType", Names::BlendingType, &OrrinIf::getImageCompoundBlendingType);
  named("FocusCoordinate", Names::Coordinate, &OrrinIf::getFocusCoordinate);
  flag("DirectVideoMode", &OrrinIf::getDirectVideoModeOn);
  flag("DVInterleavedMode", &OrrinIf::getDVInterleavedModeOn);
  flag("CaptionOn", &OrrinIf::getCaptionOn);
  text("Caption", [](OrrinIf& e) { return e.getCaption(); });
  return !link.stopped();
}

SettingsFileReader::SettingsFileReader(const koString& path) : _path(path), _file(path) {}

koString SettingsFileReader::text(const char* key, const koString& current) const {
  return _file.readString(kSection, key, current);
}

bool SettingsFileReader::flag(const char* key, bool current, bool& value) const {
  const koString t = text(key, boolText(current));
  return parseBool(t.c_str(), value) || refuse(key, t);
}

bool SettingsFileReader::integer(const char* key, int current, int& value) const {
  const koString t = text(key, number(current));
  return parseInt(t.c_str(), value) || refuse(key, t);
}

bool SettingsFileReader::rate(const char* key, int current, int& value) const {
  const koString t = text(key, rateText(current));
  return parseRate(t.c_str(), value) || refuse(key, t);
}

bool SettingsFileReader::name(const char* key, Names names, int current, int& value) const {
  const koString t = text(key, nameOf(names, current));
  return valueOf(names, t.c_str(), value) || refuse(key, t);
}

bool SettingsFileReader::refuse(const char* key, const koString& value) const {
  koNotify::post(koNotify::Warn, "settings file %s: %s=%s is not used", _path.c_str(), key,
                 value.isEmpty() ? "" : value.c_str());
  return false;
}

bool applySettings(OrrinIf& engine, const SettingsFileReader& file, const ApplyOptions& options) {
  Link link(engine, options.unanswered);

  // Applies `value` through `set` and, when asked, reports it when the
  // setter refused it (the value read back differs).
  auto applyChecked = [&](const char* key, auto set, auto get, auto value) {
    link.tell([&](OrrinIf& e) { set(e, value); });
    if (options.checkApplied && !link.stopped() && link.ask(get) != value)
      file.refuse(key, koString(static_cast<int>(value)));
  };
  auto flag = [&](const char* key, bool (OrrinIf::*get)() const, void (OrrinIf::*set)(bool)) {
    bool value = false;
    const bool current = link.ask([&](OrrinIf& e) { return (e.*get)(); });
    if (!link.stopped() && file.flag(key, current, value)) link.tell([&](OrrinIf& e) { (e.*set)(value); });
  };
  flag("VideoTransmissionOn", &OrrinIf::getVideoTransmissionOn, &OrrinIf::setVideoTransmissionOn);
  flag("AudioTransmissionOn", &OrrinIf::getAudioTransmissionOn, &OrrinIf::setAudioTransmissionOn);
  flag("FocusTransmissionOn", &OrrinIf::getFocusTransmissionOn, &OrrinIf::setFocusTransmissionOn);

  // The channel: all four keys first, then applied in this order. A file
  // may name only a numeric multicast group.
  const koString address = file.text("MulticastAddress", link.ask([](OrrinIf& e) { return koString(e.getAddress()); }));
  const int currentTtl = static_cast<int>(link.ask([](OrrinIf& e) { return e.getTimeToLive(); }));
  const int currentCount = static_cast<int>(link.ask([](OrrinIf& e) { return e.getTransmissionCount(); }));
  const int currentPacket = static_cast<int>(link.ask([](OrrinIf& e) { return e.getPacketSize(); }));
  if (link.stopped()) return false;
  int ttl = 0, count = 0, packet = 0;
  const bool haveTtl = file.integer("MulticastTimeToLive", currentTtl, ttl);
  const bool haveCount = file.integer("MulticastTransmissionCount", currentCount, count);
  const bool havePacket = file.integer("MulticastPacketSize", currentPacket, packet);
  auto moved = [&] {
    if (options.channelMoved && !link.stopped()) options.channelMoved();
  };
  if (rmilink::isMulticastAddress(address)) {
    link.tell([&](OrrinIf& e) { e.setAddress(address); });
    moved();
  } else {
    file.refuse("MulticastAddress", address);
  }
  // True when the value went to its setter.
  auto unsignedValue = [&](const char* key, bool have, int value, auto set, auto get) {
    if (!have) return false;
    if (value < 0) return file.refuse(key, koString(value));
    applyChecked(key, set, get, static_cast<unsigned>(value));
    return true;
  };
  if (unsignedValue("MulticastTimeToLive", haveTtl, ttl, [](OrrinIf& e, unsigned v) { e.setTimeToLive(v); },
                    [](OrrinIf& e) { return static_cast<unsigned>(e.getTimeToLive()); }))
    moved();
  unsignedValue("MulticastTransmissionCount", haveCount, count,
                [](OrrinIf& e, unsigned v) { e.setTransmissionCount(v); },
                [](OrrinIf& e) { return e.getTransmissionCount(); });
  unsignedValue("MulticastPacketSize", havePacket, packet, [](OrrinIf& e, unsigned v) { e.setPacketSize(v); },
                [](OrrinIf& e) { return e.getPacketSize(); });

  auto rate = [&](const char* key, void (OrrinIf::*set)(int), int (OrrinIf::*get)() const) {
    int value = 0;
    const int current = link.ask([&](OrrinIf& e) { return (e.*get)(); });
    if (!link.stopped() && file.rate(key, current, value))
      applyChecked(key, [&](OrrinIf& e, int v) { (e.*set)(v); }, [&](OrrinIf& e) { return (e.*get)(); }, value);
  };
  rate("VideoSenderMainMaxTransmissionRate", &OrrinIf::setVideoSenderMainMaxTransmissionRate,
          &OrrinIf::getVideoSenderMainMaxTransmissionRate);
  rate("VideoSenderSubMaxTransmissionRate", &OrrinIf::setVideoSenderSubMaxTransmissionRate,
          &OrrinIf::getVideoSenderSubMaxTransmissionRate);
  rate("AudioSenderMaxTransmissionRate", &OrrinIf::setAudioSenderMaxTransmissionRate,
          &OrrinIf::getAudioSenderMaxTransmissionRate);
  rate("PointerSenderReceiverMaxTransmissionRate", &OrrinIf::setPointerSenderMaxTransmissionRate,
          &OrrinIf::getPointerSenderMaxTransmissionRate);
  rate("StatusSenderMaxTransmissionRate", &OrrinIf::setStatusSenderMaxTransmissionRate,
          &OrrinIf::getStatusSenderMaxTransmissionRate);

  // Sources and encoders by the first entry of that name, each list walked
  // over its own count.
  auto select = [&](const char* key, int (OrrinIf::*size)() const, int (OrrinIf::*current)() const, auto nameAt,
                    void (OrrinIf::*set)(int)) {
    auto nameOfEntry = [&](int i) { return link.ask([&](OrrinIf& e) { return koString(nameAt(e, i)); }); };
    const int entries = link.ask([&](OrrinIf& e) { return (e.*size)(); });
    const koString currentName = nameOfEntry(link.ask([&](OrrinIf& e) { return (e.*current)(); }));
    if (link.stopped()) return;
    const koString wanted = file.text(key, currentName);
    const int found = findByName(entries, wanted, nameOfEntry);
    if (link.stopped()) return;
    if (found >= 0)
      link.tell([&](OrrinIf& e) { (e.*set)(found); });
    else
      file.refuse(key, wanted);
  };
  select("VideoSource", &OrrinIf::getNumVideoSources, &OrrinIf::getVideoSource,
         [](OrrinIf& e, int i) { return e.getVideoSourceFriendlyName(i); }, &OrrinIf::setVideoSource);
  select("AudioSource", &OrrinIf::getNumAudioSources, &OrrinIf::getAudioSource,
         [](OrrinIf& e, int i) { return e.getAudioSourceFriendlyName(i); }, &OrrinIf::setAudioSource);
  select("VideoEncoder", &OrrinIf::getNumVideoEncoder, &OrrinIf::getVideoEncoder,
         [](OrrinIf& e, int i) { return e.getVideoEncoderFriendlyName(i); }, &OrrinIf::setVideoEncoder);
  select("AudioEncoder", &OrrinIf::getNumAudioEncoder, &OrrinIf::getAudioEncoder,
         [](OrrinIf& e, int i) { return e.getAudioEncoderFriendlyName(i); }, &OrrinIf::setAudioEncoder);

  auto named = [&](const char* key, Names names, void (OrrinIf::*set)(int), int (OrrinIf::*get)() const) {
    int value = 0;
    const int current = link.ask([&](OrrinIf& e) { return (e.*get)(); });
    if (!link.stopped() && file.name(key, names, current, value))
      applyChecked(key, [&](OrrinIf& e, int v) { (e.*set)(v); }, [&](OrrinIf& e) { return (e.*get)(); }, value);
  };
  named("FocusDisplay", Names::FocusDisplay, &OrrinIf::setFocusDisplay, &OrrinIf::getFocusDisplay);
  flag("FocusDisplayFocusFrameVisible", &OrrinIf::getFocusFrameVisible, &OrrinIf::setFocusFrameVisible);
  named("FocusDisplayVideoResolution", Names::VideoResolution, &OrrinIf::setVideoResolution,
        &OrrinIf::getVideoResolution);
  named("FocusDisplayPartialZoomSourceVideoResolution", Names::VideoResolution,
        &OrrinIf::setPartialZoomSourceVideoResolution, &OrrinIf::getPartialZoomSourceVideoResolution);
  named("FocusDisplayPartialZoomOutputVideoResolution", Names::VideoResolution,
        &OrrinIf::setPartialZoomOutputVideoResolution, &OrrinIf::getPartialZoomOutputVideoResolution);
  named("FocusDisplayBulgelensVideoResolution", Names::VideoResolution, &OrrinIf::setBulgelensOutputVideoResolution,
        &OrrinIf::getBulgelensOutputVideoResolution);
  named("FocusDisplayBulgelensMaskType", Names::MaskType, &OrrinIf::setBulgelensMaskType,
        &OrrinIf::getBulgelensMaskType);
  auto maskSize = [](OrrinIf& e) {
    std::pair<int, int> size;
    e.getBulgelensMaskSize(size.first, size.second);
    return size;
  };
  const auto mask = link.ask(maskSize);
  if (link.stopped()) return false;
  std::pair<int, int> wanted;
  const bool haveWidth = file.integer("FocusDisplayBulgelensMaskWidth", mask.first, wanted.first);
  const bool haveHeight = file.integer("FocusDisplayBulgelensMaskHeight", mask.second, wanted.second);
  if (haveWidth && haveHeight) {
    link.tell([&](OrrinIf& e) { e.setBulgelensMaskSize(wanted.first, wanted.second); });
    if (options.checkApplied && !link.stopped() && link.ask(maskSize) != wanted)
      file.refuse("FocusDisplayBulgelensMaskWidth/Height",
                  koString(wanted.first) + "x" + koString(wanted.second));
  }
  named("FocusDisplayImageCompoundBaseVideoResolution", Names::VideoResolution,
        &OrrinIf::setImageCompoundBaseVideoResolution, &OrrinIf::getImageCompoundBaseVideoResolution);
  named("FocusDisplayImageCompoundAdditionalVideoResolution", Names::VideoResolution,
        &OrrinIf::setImageCompoundAdditionalVideoResolution, &OrrinIf::getImageCompoundAdditionalVideoResolution);
  named("FocusDisplayImageCompoundMaskType", Names::MaskType, &OrrinIf::setImageCompoundMaskType,
        &OrrinIf::getImageCompoundMaskType);
  named("FocusDisplayImageCompoundBlendingType", Names::BlendingType, &OrrinIf::setImageCompoundBlendingType,
        &OrrinIf::getImageCompoundBlendingType);
  named("FocusCoordinate", Names::Coordinate, &OrrinIf::setFocusCoordinate, &OrrinIf::getFocusCoordinate);
  flag("DirectVideoMode", &OrrinIf::getDirectVideoModeOn, &OrrinIf::setDirectVideoModeOn);
  flag("DVInterleavedMode", &OrrinIf::getDVInterleavedModeOn, &OrrinIf::setDVInterleavedModeOn);
  flag("CaptionOn", &OrrinIf::getCaptionOn, &OrrinIf::setCaptionOn);
  const koString caption = link.ask([](OrrinIf& e) { return koString(e.getCaption()); });
  if (link.stopped()) return false;
  const koString newCaption = file.text("Caption", caption);
  link.tell([&](OrrinIf& e) { e.setCaption(newCaption); });
  return !link.stopped();
}

}  // namespace orrin
