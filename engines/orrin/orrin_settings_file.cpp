#include "orrin_settings_file.h"

#include <optional>
#include <utility>

#include "koNotify.h"
#include "rmilink/rmi_codec.h"
#include "settings_link.h"

namespace orrin {

namespace {

namespace rows = engine_settings::orrin;
using engine_settings::rateValue;
using engine_settings::Setting;

koString number(int value) { return koString(value); }

using Link = engines::SettingsLink<OrrinIf>;

}  // namespace

bool askSettings(OrrinIf& engine, const Unanswered& unanswered, SettingsEntries& entries) {
  Link link(engine, unanswered);
  auto put = [&](const char* key, koString value) {
    if (!link.stopped()) entries.push_back({key, std::move(value)});
  };
  auto flag = [&](const Setting& row, bool (OrrinIf::*get)() const) {
    put(row.key, engines::settingText(row, link.ask([&](OrrinIf& e) { return (e.*get)(); })));
  };
  auto rate = [&](const Setting& row, int (OrrinIf::*get)() const) {
    put(row.key, engines::settingText(row, rateValue(link.ask([&](OrrinIf& e) { return (e.*get)(); }))));
  };
  auto named = [&](const Setting& row, int (OrrinIf::*get)() const) {
    put(row.key, engines::settingText(row, link.ask([&](OrrinIf& e) { return (e.*get)(); })));
  };
  auto text = [&](const char* key, auto get) { put(key, link.ask([&](OrrinIf& e) { return koString(get(e)); })); };

  flag(rows::kVideoTransmissionOn, &OrrinIf::getVideoTransmissionOn);
  flag(rows::kAudioTransmissionOn, &OrrinIf::getAudioTransmissionOn);
  flag(rows::kFocusTransmissionOn, &OrrinIf::getFocusTransmissionOn);
  text("MulticastAddress", [](OrrinIf& e) { return e.getAddress(); });
  put("MulticastTimeToLive", number(static_cast<int>(link.ask([](OrrinIf& e) { return e.getTimeToLive(); }))));
  put("MulticastTransmissionCount",
      number(static_cast<int>(link.ask([](OrrinIf& e) { return e.getTransmissionCount(); }))));
  put("MulticastPacketSize", number(static_cast<int>(link.ask([](OrrinIf& e) { return e.getPacketSize(); }))));
  rate(rows::kVideoSenderMainRate, &OrrinIf::getVideoSenderMainMaxTransmissionRate);
  rate(rows::kVideoSenderSubRate, &OrrinIf::getVideoSenderSubMaxTransmissionRate);
  rate(rows::kAudioSenderRate, &OrrinIf::getAudioSenderMaxTransmissionRate);
  rate(rows::kPointerSenderRate, &OrrinIf::getPointerSenderMaxTransmissionRate);
  rate(rows::kStatusSenderRate, &OrrinIf::getStatusSenderMaxTransmissionRate);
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
  named(rows::kFocusDisplay, &OrrinIf::getFocusDisplay);
  flag(rows::kFocusFrameVisible, &OrrinIf::getFocusFrameVisible);
  named(rows::kVideoResolution, &OrrinIf::getVideoResolution);
  named(rows::kPartialZoomSourceResolution,
        &OrrinIf::getPartialZoomSourceVideoResolution);
  named(rows::kPartialZoomOutputResolution,
        &OrrinIf::getPartialZoomOutputVideoResolution);
  named(rows::kBulgelensResolution, &OrrinIf::getBulgelensOutputVideoResolution);
  named(rows::kBulgelensMaskType, &OrrinIf::getBulgelensMaskType);
  const auto mask = link.ask([](OrrinIf& e) {
    std::pair<int, int> size;
    e.getBulgelensMaskSize(size.first, size.second);
    return size;
  });
  put("FocusDisplayBulgelensMaskWidth", number(mask.first));
  put("FocusDisplayBulgelensMaskHeight", number(mask.second));
  named(rows::kImageCompoundBaseResolution,
        &OrrinIf::getImageCompoundBaseVideoResolution);
  named(rows::kImageCompoundAdditionalResolution,
        &OrrinIf::getImageCompoundAdditionalVideoResolution);
  named(rows::kImageCompoundMaskType, &OrrinIf::getImageCompoundMaskType);
  named(rows::kImageCompoundBlendingType, &OrrinIf::getImageCompoundBlendingType);
  named(rows::kFocusCoordinate, &OrrinIf::getFocusCoordinate);
  flag(rows::kDirectVideoMode, &OrrinIf::getDirectVideoModeOn);
  flag(rows::kDVInterleavedMode, &OrrinIf::getDVInterleavedModeOn);
  flag(rows::kCaptionOn, &OrrinIf::getCaptionOn);
  text("Caption", [](OrrinIf& e) { return e.getCaption(); });
  return !link.stopped();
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
  // The row's value from the file, the current one (a query) as default.
  auto read = [&](const Setting& row, auto get) -> std::optional<long long> {
    const long long current = link.ask(get);
    if (link.stopped()) return std::nullopt;
    return file.value(row, current);
  };
  auto flag = [&](const Setting& row, bool (OrrinIf::*get)() const, void (OrrinIf::*set)(bool)) {
    if (const auto v = read(row, [&](OrrinIf& e) { return (e.*get)(); }))
      link.tell([&](OrrinIf& e) { (e.*set)(*v != 0); });
  };
  flag(rows::kVideoTransmissionOn, &OrrinIf::getVideoTransmissionOn, &OrrinIf::setVideoTransmissionOn);
  flag(rows::kAudioTransmissionOn, &OrrinIf::getAudioTransmissionOn, &OrrinIf::setAudioTransmissionOn);
  flag(rows::kFocusTransmissionOn, &OrrinIf::getFocusTransmissionOn, &OrrinIf::setFocusTransmissionOn);

  // The channel: all four keys first, then applied in this order. A file
  // may name only a numeric multicast group.
  const koString address = file.text("MulticastAddress", link.ask([](OrrinIf& e) { return koString(e.getAddress()); }));
  const auto ttl = read(rows::kTimeToLive, [](OrrinIf& e) { return static_cast<long long>(e.getTimeToLive()); });
  const auto count = read(rows::kTransmissionCount, [](OrrinIf& e) { return e.getTransmissionCount(); });
  const auto packet = read(rows::kPacketSize, [](OrrinIf& e) { return e.getPacketSize(); });
  if (link.stopped()) return false;
  auto moved = [&] {
    if (options.channelMoved && !link.stopped()) options.channelMoved();
  };
  if (rmilink::isMulticastAddress(address)) {
    link.tell([&](OrrinIf& e) { e.setAddress(address); });
    moved();
  } else {
    file.refuse("MulticastAddress", address);
  }
  if (ttl) {
    applyChecked(rows::kTimeToLive.key, [](OrrinIf& e, unsigned v) { e.setTimeToLive(v); },
                 [](OrrinIf& e) { return static_cast<unsigned>(e.getTimeToLive()); }, static_cast<unsigned>(*ttl));
    moved();
  }
  if (count)
    applyChecked(rows::kTransmissionCount.key, [](OrrinIf& e, unsigned v) { e.setTransmissionCount(v); },
                 [](OrrinIf& e) { return e.getTransmissionCount(); }, static_cast<unsigned>(*count));
  if (packet)
    applyChecked(rows::kPacketSize.key, [](OrrinIf& e, unsigned v) { e.setPacketSize(v); },
                 [](OrrinIf& e) { return e.getPacketSize(); }, static_cast<unsigned>(*packet));

  // A value through its int setter, checked.
  auto checked = [&](const Setting& row, void (OrrinIf::*set)(int), int (OrrinIf::*get)() const, auto toInt) {
    const auto getter = [&](OrrinIf& e) { return (e.*get)(); };
    const bool isRate = row.form == engine_settings::Form::Rate;
    if (const auto v = read(row, [&](OrrinIf& e) { return isRate ? rateValue(getter(e)) : getter(e); }))
      applyChecked(row.key, [&](OrrinIf& e, int value) { (e.*set)(value); }, getter, toInt(*v));
  };
  auto rate = [&](const Setting& row, void (OrrinIf::*set)(int), int (OrrinIf::*get)() const) {
    checked(row, set, get, [](long long v) { return static_cast<int>(static_cast<unsigned>(v)); });
  };
  rate(rows::kVideoSenderMainRate, &OrrinIf::setVideoSenderMainMaxTransmissionRate,
       &OrrinIf::getVideoSenderMainMaxTransmissionRate);
  rate(rows::kVideoSenderSubRate, &OrrinIf::setVideoSenderSubMaxTransmissionRate,
       &OrrinIf::getVideoSenderSubMaxTransmissionRate);
  rate(rows::kAudioSenderRate, &OrrinIf::setAudioSenderMaxTransmissionRate,
       &OrrinIf::getAudioSenderMaxTransmissionRate);
  rate(rows::kPointerSenderRate, &OrrinIf::setPointerSenderMaxTransmissionRate,
       &OrrinIf::getPointerSenderMaxTransmissionRate);
  rate(rows::kStatusSenderRate, &OrrinIf::setStatusSenderMaxTransmissionRate,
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

  auto named = [&](const Setting& row, void (OrrinIf::*set)(int), int (OrrinIf::*get)() const) {
    checked(row, set, get, [](long long v) { return static_cast<int>(v); });
  };
  named(rows::kFocusDisplay, &OrrinIf::setFocusDisplay, &OrrinIf::getFocusDisplay);
  flag(rows::kFocusFrameVisible, &OrrinIf::getFocusFrameVisible, &OrrinIf::setFocusFrameVisible);
  named(rows::kVideoResolution, &OrrinIf::setVideoResolution, &OrrinIf::getVideoResolution);
  named(rows::kPartialZoomSourceResolution, &OrrinIf::setPartialZoomSourceVideoResolution,
        &OrrinIf::getPartialZoomSourceVideoResolution);
  named(rows::kPartialZoomOutputResolution, &OrrinIf::setPartialZoomOutputVideoResolution,
        &OrrinIf::getPartialZoomOutputVideoResolution);
  named(rows::kBulgelensResolution, &OrrinIf::setBulgelensOutputVideoResolution,
        &OrrinIf::getBulgelensOutputVideoResolution);
  named(rows::kBulgelensMaskType, &OrrinIf::setBulgelensMaskType, &OrrinIf::getBulgelensMaskType);
  auto maskSize = [](OrrinIf& e) {
    std::pair<int, int> size;
    e.getBulgelensMaskSize(size.first, size.second);
    return size;
  };
  const auto mask = link.ask(maskSize);
  if (link.stopped()) return false;
  const auto width = file.value(rows::kBulgelensMaskWidth, mask.first);
  const auto height = file.value(rows::kBulgelensMaskHeight, mask.second);
  if (width && height) {
    const std::pair<int, int> wanted(static_cast<int>(*width), static_cast<int>(*height));
    link.tell([&](OrrinIf& e) { e.setBulgelensMaskSize(wanted.first, wanted.second); });
    if (options.checkApplied && !link.stopped() && link.ask(maskSize) != wanted)
      file.refuse("FocusDisplayBulgelensMaskWidth/Height",
                  koString(wanted.first) + "x" + koString(wanted.second));
  }
  named(rows::kImageCompoundBaseResolution, &OrrinIf::setImageCompoundBaseVideoResolution,
        &OrrinIf::getImageCompoundBaseVideoResolution);
  named(rows::kImageCompoundAdditionalResolution, &OrrinIf::setImageCompoundAdditionalVideoResolution,
        &OrrinIf::getImageCompoundAdditionalVideoResolution);
  named(rows::kImageCompoundMaskType, &OrrinIf::setImageCompoundMaskType, &OrrinIf::getImageCompoundMaskType);
  named(rows::kImageCompoundBlendingType, &OrrinIf::setImageCompoundBlendingType,
        &OrrinIf::getImageCompoundBlendingType);
  named(rows::kFocusCoordinate, &OrrinIf::setFocusCoordinate, &OrrinIf::getFocusCoordinate);
  flag(rows::kDirectVideoMode, &OrrinIf::getDirectVideoModeOn, &OrrinIf::setDirectVideoModeOn);
  flag(rows::kDVInterleavedMode, &OrrinIf::getDVInterleavedModeOn, &OrrinIf::setDVInterleavedModeOn);
  flag(rows::kCaptionOn, &OrrinIf::getCaptionOn, &OrrinIf::setCaptionOn);
  const koString caption = link.ask([](OrrinIf& e) { return koString(e.getCaption()); });
  if (link.stopped()) return false;
  const koString newCaption = file.text("Caption", caption);
  link.tell([&](OrrinIf& e) { e.setCaption(newCaption); });
  return !link.stopped();
}

}  // namespace orrin
