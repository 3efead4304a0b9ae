// The operations of OrrinIf: validity and errors, start and transmission
// switches, the channel settings, rates and meters, detectors, sources and
// their pages, clips and sound files, encoders, the focus display and its
// parameters, the video window, the volume and quit. Each takes the engine
// lock for its whole run. Values from callers are outside input: an index,
// code, count, rate or size the settings table does not take is refused and
// changes nothing, whoever the caller.

#include "OrrinIfSettings.h"
#include "orrin_filters.h"
#include "Orrin.h"
#include "flat_figure.h"
#include "orrin_rules.h"
#include "orrin_skeleton.h"
#include "remote_call.h"
#include "rmilink/rmi_codec.h"
#include "ui_events.h"
#include "video_window_placement.h"
#include "vzMulticastAddress.h"
#include "window_geometry.h"
#include "wire_protocol.h"

using namespace orrin;

namespace {

constexpr unsigned long kDetectionMs = 1000;

namespace rows = engine_settings::orrin;

// Rates are unsigned bit/s carried in an int: above 2^31 - 1 they arrive
// negative, and 4294967295 (-1) does not pace at all.
bool takesRate(const engine_settings::Setting& row, int rate) { return row.takes(engine_settings::rateValue(rate)); }
bool inRange(const Orrin::FilterList& list, int i) { return i >= 0 && static_cast<unsigned>(i) < list.getSize(); }

vzFilter* entry(const Orrin::FilterList& list, int i) {
  return inRange(list, i) ? list[static_cast<unsigned>(i)].get() : nullptr;
}

// The text a const koString& result refers to: a copy kept per calling
// thread, so that another thread's change cannot pull it away.
const koString& threadCopy(const koString& text) {
  thread_local koString copy;
  copy = text;
  return copy;
}

using engines::flatFigure;

// Source wrappers are sources (capture devices, the still picture, the clock).
vzSourceFilter* asSource(vzFilter* filter) {
  return filter && filter->isDerivedFrom(vzSourceFilter::getStaticClassType()) ? static_cast<vzSourceFilter*>(filter)
                                                                              : nullptr;
}

koString friendlyNameOf(const vzFilter* filter) {
  if (!filter) return koString();
  if (filter->isDerivedFrom(vzSourceFilter::getStaticClassType()))
    return static_cast<const vzSourceFilter*>(filter)->getFriendlyName();
  if (filter->isDerivedFrom(vzEncoderFilter::getStaticClassType()))
    return static_cast<const vzEncoderFilter*>(filter)->getFriendlyName();
  return filter->getName();
}

}  // namespace

bool Orrin::isRemoteCall() const { return engines::inRemoteCall(); }

bool Orrin::onGuiThread() const { return !isRemoteCall() && std::this_thread::get_id() == _guiThread; }

vzFilter* Orrin::videoSource() const { return entry(_videoSources, _videoSource); }

vzFilter* Orrin::audioSource() const { return entry(_audioSources, _audioSource); }

// ---------------------------------------------------------------------------
// Validity, errors, start and transmission switches.

bool Orrin::getValid() const {
  auto guard = lock();
  return _valid;
}

void Orrin::getErrorMessage(int& count, int& category, koString& text) const {
  auto guard = lock();
  count = _errorCount;
  category = _errorCategory;
  text = _errorMessage;
}

void Orrin::setStart(bool start) {
  auto guard = lock();
  if (start == _start || !_graphManager || !awaitGraph()) return;
  _start = start;
  changeGraphState(_valid && _start);
}

bool Orrin::getStart() const {
  auto guard = lock();
  return _start;
}

void Orrin::setVideoTransmissionOn(bool value) {
  auto guard = lock();
  if (!_videoSenderMain) return;
  _videoSenderMain->setEnableTransmission(value);
  _videoSenderSub->setEnableTransmission(value);
}

bool Orrin::getVideoTransmissionOn() const {
  auto guard = lock();
  return _videoSenderMain && _videoSenderMain->getEnableTransmission();
}

void Orrin::setAudioTransmissionOn(bool value) {
  auto guard = lock();
  if (_audioSender) _audioSender->setEnableTransmission(value);
}

bool Orrin::getAudioTransmissionOn() const {
  auto guard = lock();
  return _audioSender && _audioSender->getEnableTransmission();
}

void Orrin::setFocusTransmissionOn(bool value) {
  auto guard = lock();
  if (_pointerSender) _pointerSender->setEnableTransmission(value);
}

bool Orrin::getFocusTransmissionOn() const {
  auto guard = lock();
  return _focusDisplay != flat::FocusDisplayNone && _pointerSender && _pointerSender->getEnableTransmission();
}

// ---------------------------------------------------------------------------
// Channel settings.

// The record leaves on the old group first, so receivers that follow this
// sender learn the new group there; then every stream moves. It leaves also
// while the status transmission is off for a frozen span (a settings file
// loaded here or by a remote control): the receivers would stay behind on
// the old group otherwise. One datagram lost would leave them there for
// good, so the announcer goes on telling the old group for a while where
// the sender stands (a group moved back to is told no more). Before the
// start has ended nobody knows the sender on any group, and nothing leaves.
// Only a numeric multicast group is taken.
void Orrin::setAddress(const koString& address) {
  auto guard = lock();
  if (!_statusSender || !_videoSenderMain || !rmilink::isMulticastAddress(address)) return;
  _status.multicastAddress = address;
  const Heralda record = _status;
  HeraldaSender* status = _statusSender.get();
  const bool tell = _onAir;
  withoutLock([&] {
    std::lock_guard<std::mutex> sending(_statusSending);
    const bool on = status->getTransmissionOn();
    if (tell) status->setTransmissionOn(true);
    status->send(record);
    status->setTransmissionOn(on);
    if (!tell) return;
    {
      std::lock_guard<std::mutex> next(_announceMutex);
      _leftGroups.moved(status->getAddress(), address, orrin::LeftGroups::Clock::now());
      _farewell = record;
    }
    _farewellWake.notify_one();
  });
  changeMediaSenders([&](vzOutfluxFilter& sender) { sender.setAddress(address); });
  _pointerReceiver1->setAddress(address);
  _pointerReceiver2->setAddress(address);
  changeStatusSender([&](HeraldaSender& s) { s.setAddress(address); });
}

const koString& Orrin::getAddress() const {
  auto guard = lock();
  return threadCopy(_videoSenderMain ? _videoSenderMain->getAddress() : koString());
}

void Orrin::setTimeToLive(unsigned long timeToLive) {
  auto guard = lock();
  if (!_statusSender || !_videoSenderMain || !rows::kTimeToLive.takes(static_cast<long long>(timeToLive))) return;
  changeMediaSenders([&](vzOutfluxFilter& sender) { sender.setTimeToLive(timeToLive); });
  _pointerReceiver1->setTimeToLive(timeToLive);
  _pointerReceiver2->setTimeToLive(timeToLive);
  changeStatusChannel([&](HeraldaSender& s) { s.setTimeToLive(timeToLive); });
}

unsigned long Orrin::getTimeToLive() const {
  auto guard = lock();
  return _videoSenderMain ? _videoSenderMain->getTimeToLive() : 0;
}

void Orrin::setTransmissionCount(unsigned value) {
  auto guard = lock();
  if (!_statusSender || !_videoSenderMain) return;
  if (!rows::kTransmissionCount.takes(value)) return;
  changeMediaSenders([&](vzOutfluxFilter& sender) { sender.setTransmissionCount(value); });
  changeStatusChannel([&](HeraldaSender& s) { s.setTransmissionCount(value); });
}

unsigned Orrin::getTransmissionCount() const {
  auto guard = lock();
  return _videoSenderMain ? _videoSenderMain->getTransmissionCount() : 0;
}

void Orrin::setPacketSize(unsigned value) {
  auto guard = lock();
  if (!_statusSender || !_videoSenderMain || !rows::kPacketSize.takes(value)) return;
  changeMediaSenders([&](vzOutfluxFilter& sender) { sender.setMaximumPacketSize(value); });
  changeStatusChannel([&](HeraldaSender& s) { s.setPacketSize(value); });
}

unsigned Orrin::getPacketSize() const {
  auto guard = lock();
  return _videoSenderMain ? _videoSenderMain->getMaximumPacketSize() : 0;
}

koString Orrin::createIPv4Address() { return vzMulticastAddress::createAddress(vzMulticastAddress::IPv4Family); }

koString Orrin::createIPv6Address() { return vzMulticastAddress::createAddress(vzMulticastAddress::IPv6Family); }

// ---------------------------------------------------------------------------
// Rates and meters.

// One stream's rates: its highest rate, taken when the stream's row takes
// it and answered as the int it was set as; what it sends and its frame
// rate, capped at an int's largest. 0 while the stream's sender is missing.
void Orrin::setSenderMaxRate(const SenderPtr& sender, const engine_settings::Setting& row, int value) {
  auto guard = lock();
  if (!sender || !takesRate(row, value)) return;
  changeSenders({sender.get()},
                [&](vzOutfluxFilter& s) { s.setMaximumTransmissionRate(static_cast<unsigned>(value)); });
}

int Orrin::senderFigure(const SenderPtr& sender, SenderFigure figure) const {
  auto guard = lock();
  if (!sender) return 0;
  switch (figure) {
    case SenderFigure::MaxRate: return static_cast<int>(sender->getMaximumTransmissionRate());
    case SenderFigure::Rate: return flatFigure(sender->getTransmissionRate());
    case SenderFigure::FrameRate: return flatFigure(sender->getFrameRate());
  }
  return 0;
}

void Orrin::setVideoSenderMainMaxTransmissionRate(int value) {
  setSenderMaxRate(_videoSenderMain, rows::kVideoSenderMainMaxTransmissionRate, value);
}
int Orrin::getVideoSenderMainMaxTransmissionRate() const {
  return senderFigure(_videoSenderMain, SenderFigure::MaxRate);
}
int Orrin::getVideoSenderMainTransmissionRate() const { return senderFigure(_videoSenderMain, SenderFigure::Rate); }
int Orrin::getVideoSenderMainFrameRate() const { return senderFigure(_videoSenderMain, SenderFigure::FrameRate); }

void Orrin::setVideoSenderSubMaxTransmissionRate(int value) {
  setSenderMaxRate(_videoSenderSub, rows::kVideoSenderSubMaxTransmissionRate, value);
}
int Orrin::getVideoSenderSubMaxTransmissionRate() const { return senderFigure(_videoSenderSub, SenderFigure::MaxRate); }
int Orrin::getVideoSenderSubTransmissionRate() const { return senderFigure(_videoSenderSub, SenderFigure::Rate); }
int Orrin::getVideoSenderSubFrameRate() const { return senderFigure(_videoSenderSub, SenderFigure::FrameRate); }

void Orrin::setAudioSenderMaxTransmissionRate(int value) {
  setSenderMaxRate(_audioSender, rows::kAudioSenderMaxTransmissionRate, value);
}
int Orrin::getAudioSenderMaxTransmissionRate() const { return senderFigure(_audioSender, SenderFigure::MaxRate); }
int Orrin::getAudioSenderTransmissionRate() const { return senderFigure(_audioSender, SenderFigure::Rate); }
int Orrin::getAudioSenderFrameRate() const { return senderFigure(_audioSender, SenderFigure::FrameRate); }

void Orrin::setPointerSenderMaxTransmissionRate(int value) {
  setSenderMaxRate(_pointerSender, rows::kPointerSenderMaxTransmissionRate, value);
}
int Orrin::getPointerSenderMaxTransmissionRate() const { return senderFigure(_pointerSender, SenderFigure::MaxRate); }
int Orrin::getPointerSenderTransmissionRate() const { return senderFigure(_pointerSender, SenderFigure::Rate); }
int Orrin::getPointerSenderFrameRate() const { return senderFigure(_pointerSender, SenderFigure::FrameRate); }

void Orrin::setStatusSenderMaxTransmissionRate(int value) {
  auto guard = lock();
  if (takesRate(rows::kStatusSenderMaxTransmissionRate, value))
    changeStatusChannel([&](HeraldaSender& s) { s.setMaxTransmissionRate(static_cast<unsigned>(value)); });
}

int Orrin::getStatusSenderMaxTransmissionRate() const {
  auto guard = lock();
  return _statusSender ? static_cast<int>(_statusSender->getMaxTransmissionRate()) : 0;
}

// ---------------------------------------------------------------------------
// Multicast detectors: is another sender announcing its status on a group?

bool Orrin::addMulticastDetector(const koString& address) {
  auto guard = lock();
  if (!_detectors || !_videoSenderMain || address == _videoSenderMain->getAddress()) return false;
  return _detectors->add(address, engines::StatusPort);
}

bool Orrin::removeMulticastDetector(const koString& address) {
  auto guard = lock();
  return _detectors && _detectors->remove(address, engines::StatusPort);
}

bool Orrin::wasDetectedMulticast(const koString& address) {
  auto guard = lock();
  if (!_detectors || !_videoSenderMain || address == _videoSenderMain->getAddress()) return false;
  return _detectors->detected(address, engines::StatusPort, kDetectionMs);
}

// ---------------------------------------------------------------------------
// Sources and their pages.

int Orrin::getNumVideoSources() const {
  auto guard = lock();
  return static_cast<int>(_videoSources.getSize());
}

// Selecting any source ends a playing clip (the same source included) and
// a playing sound file.
void Orrin::selectSource(int& field, int value, int count) {
  if (value < 0 || value >= count || !_graphManager) return;
  if (!_playVideoClip && value == field) return;
  if (!stopForChange()) return;
  _playVideoClip = false;
  _playSoundFile = false;
  field = value;
  rebuildAfterChange();
}

void Orrin::setVideoSource(int value) {
  auto guard = lock();
  selectSource(_videoSource, value, static_cast<int>(_videoSources.getSize()));
}

int Orrin::getVideoSource() const {
  auto guard = lock();
  return _videoSource;
}

const koString& Orrin::getVideoSourceFriendlyName(int index) {
  auto guard = lock();
  if (!inRange(_videoSources, index)) return kIndexOutOfBounds;
  return threadCopy(friendlyNameOf(entry(_videoSources, index)));
}

int Orrin::getNumAudioSources() const {
  auto guard = lock();
  return static_cast<int>(_audioSources.getSize());
}

void Orrin::setAudioSource(int value) {
  auto guard = lock();
  selectSource(_audioSource, value, static_cast<int>(_audioSources.getSize()));
}

int Orrin::getAudioSource() const {
  auto guard = lock();
  return _audioSource;
}

const koString& Orrin::getAudioSourceFriendlyName(int index) {
  auto guard = lock();
  if (!inRange(_audioSources, index)) return kIndexOutOfBounds;
  return threadCopy(friendlyNameOf(entry(_audioSources, index)));
}

int Orrin::getNumVideoSourcePropertyPages() const {
  auto guard = lock();
  const vzSourceFilter* source = asSource(videoSource());
  return source ? static_cast<int>(source->getNumPropertyPages()) : 0;
}

const koString& Orrin::getVideoSourcePropertyPageName(int index) {
  auto guard = lock();
  const vzSourceFilter* source = asSource(videoSource());
  if (!source || index < 0 || index >= static_cast<int>(source->getNumPropertyPages())) return kIndexOutOfBounds;
  return threadCopy(source->getPropertyPageName(static_cast<unsigned>(index)));
}

// Shown modally between tear-down and rebuild, only on the host's GUI
// thread: a remote caller's window means nothing here, so its request
// opens nothing and leaves the graph alone.
void Orrin::showSourcePage(vzFilter* filter, HWND owner, int page, bool announceMainResolution) {
  vzSourceFilter* source = asSource(filter);
  if (!source || !onGuiThread() || page < 0 || page >= static_cast<int>(source->getNumPropertyPages())) return;
  if (!stopForChange()) return;
  const bool shown = source->showPropertyPage(owner, static_cast<unsigned>(page));
  rebuildAfterChange();
  // The source's new size reaches the blended display's main resolution.
  if (announceMainResolution && shown && _focusDisplay == flat::FocusDisplayImageCompound) announce();
}

void Orrin::showVideoSourcePropertyPage(HWND owner, int index) {
  auto guard = lock();
  showSourcePage(videoSource(), owner, index, true);
}

int Orrin::getNumAudioSourcePropertyPages() const {
  auto guard = lock();
  const vzSourceFilter* source = asSource(audioSource());
  return source ? static_cast<int>(source->getNumPropertyPages()) : 0;
}

const koString& Orrin::getAudioSourcePropertyPageName(int index) {
  auto guard = lock();
  const vzSourceFilter* source = asSource(audioSource());
  if (!source || index < 0 || index >= static_cast<int>(source->getNumPropertyPages())) return kIndexOutOfBounds;
  return threadCopy(source->getPropertyPageName(static_cast<unsigned>(index)));
}

void Orrin::showAudioSourcePropertyPage(HWND owner, int index) {
  auto guard = lock();
  showSourcePage(audioSource(), owner, index, false);
}

// ---------------------------------------------------------------------------
// Clips and sound files.

bool Orrin::isPlayVideoClip() const {
  auto guard = lock();
  return _playVideoClip;
}

// A file source on a local regular file; null when it cannot be opened.
koObjectPtr<vzAsyncReaderFilter> Orrin::openFile(const koString& file) {
  koObjectPtr<vzAsyncReaderFilter> reader(new vzAsyncReaderFilter("AsyncReader"));
  return reader->isValid() && reader->load(file) ? reader : nullptr;
}

// Plays a local file instead of the video source; true only when the clip's
// graph was built. A file that cannot be opened changes nothing; a clip
// whose graph does not build gives the live source back.
bool Orrin::playVideoClip(const koString& file) {
  auto guard = lock();
  if (!_graphManager) return false;
  koObjectPtr<vzAsyncReaderFilter> reader = openFile(file);
  if (!reader || !stopForChange()) return false;
  _playVideoClip = true;
  _playSoundFile = false;
  _asyncReader = reader;
  rebuildAfterChange();
  if (_valid) return true;
  stopForChange();
  _playVideoClip = false;
  rebuildAfterChange();
  return false;
}

bool Orrin::isPlaySoundFile() const {
  auto guard = lock();
  return _soundmerge && _soundmerge->isMixing();
}

// Mixes a local sound file into the audio; true only when the built graph
// mixes it (the file joined to the mixer, not frozen). Otherwise the audio
// goes on without it.
bool Orrin::playSoundFile(const koString& file) {
  auto guard = lock();
  if (_playVideoClip || !_graphManager) return false;
  koObjectPtr<vzAsyncReaderFilter> reader = openFile(file);
  if (!reader || !stopForChange()) return false;
  _playSoundFile = true;
  _asyncReader = reader;
  rebuildAfterChange();
  _playSoundFile = false;
  if (_valid && !_frozen && _asyncReader->isOutputConnected(0)) return true;
  stopForChange();
  rebuildAfterChange();
  return false;
}

// ---------------------------------------------------------------------------
// Encoders.

int Orrin::getNumVideoEncoder() const {
  auto guard = lock();
  return static_cast<int>(_videoEncodersMain.getSize());
}

void Orrin::setVideoEncoder(int value) {
  auto guard = lock();
  if (!_graphManager || !inRange(_videoEncodersMain, value) || !inRange(_videoEncodersSub, value)) return;
  changeGraphSetting(_videoEncoder, value);
}

int Orrin::getVideoEncoder() const {
  auto guard = lock();
  return _videoEncoder;
}

const koString& Orrin::getVideoEncoderFriendlyName(int index) const {
  auto guard = lock();
  if (!inRange(_videoEncodersMain, index)) return kIndexOutOfBounds;
  const vzFilter* encoder = entry(_videoEncodersMain, index);
  return encoder ? threadCopy(friendlyNameOf(encoder)) : kNotUse;
}

int Orrin::getVideoEncoderPriority(int index) const {
  auto guard = lock();
  const vzFilter* encoder = entry(_videoEncodersMain, index);
  if (!encoder || !_videoEncoderPriorities) return 0;
  return _videoEncoderPriorities->getPriority(friendlyNameOf(encoder));
}

int Orrin::getNumAudioEncoder() const {
  auto guard = lock();
  return static_cast<int>(_audioEncoders.getSize());
}

void Orrin::setAudioEncoder(int value) {
  auto guard = lock();
  if (!_graphManager || !inRange(_audioEncoders, value)) return;
  changeGraphSetting(_audioEncoder, value);
}

int Orrin::getAudioEncoder() const {
  auto guard = lock();
  return _audioEncoder;
}

const koString& Orrin::getAudioEncoderFriendlyName(int index) const {
  auto guard = lock();
  if (!inRange(_audioEncoders, index)) return kIndexOutOfBounds;
  const vzFilter* encoder = entry(_audioEncoders, index);
  return encoder ? threadCopy(friendlyNameOf(encoder)) : kNotUse;
}

int Orrin::getAudioEncoderPriority(int index) const {
  auto guard = lock();
  const vzFilter* encoder = entry(_audioEncoders, index);
  if (!encoder || !_audioEncoderPriorities) return 0;
  return _audioEncoderPriorities->getPriority(friendlyNameOf(encoder));
}

// ---------------------------------------------------------------------------
// Focus display and its parameters.

void Orrin::setFocusDisplay(int value) {
  auto guard = lock();
  if (!_graphManager || !rows::kFocusDisplay.takes(value)) return;
  // Every focus display follows the presenter's pointer: choosing one where
  // none was shown sends it, whatever the switch was left at meanwhile (a
  // file written then holds it off), frozen or not. A settings load sets the
  // switch its file gives after the display, as a user would.
  if (_focusDisplay == flat::FocusDisplayNone && value != flat::FocusDisplayNone && _pointerSender)
    _pointerSender->setEnableTransmission(true);
  if (!changeGraphSetting(_focusDisplay, value)) return;
  _status.focusDisplay = _focusDisplay;
  announce();
}

int Orrin::getFocusDisplay() const {
  auto guard = lock();
  return _focusDisplay;
}

void Orrin::setFocusFrameVisible(bool value) {
  auto guard = lock();
  if (_graphManager) changeGraphSetting(_focusFrameVisible, value);
}

bool Orrin::getFocusFrameVisible() const {
  auto guard = lock();
  return _focusFrameVisible;
}

// The rebuild rule for a setting the filter itself keeps.
bool Orrin::changeFilterResolution(int current, int value) {
  return _graphManager && rows::kVideoResolution.takes(value) && current != value;
}

void Orrin::setVideoResolution(int value) {
  auto guard = lock();
  if (!_reshaperMain || !changeFilterResolution(_reshaperMain->getOutputVideoResolution(), value) ||
      !stopForChange())
    return;
  _reshaperMain->setOutputVideoResolution(value);
  rebuildAfterChange();
  if (_focusDisplay == flat::FocusDisplayImageCompound) announce();
}

int Orrin::getVideoResolution() const {
  auto guard = lock();
  return _reshaperMain ? _reshaperMain->getOutputVideoResolution() : 0;
}

void Orrin::setPartialZoomSourceVideoResolution(int value) {
  auto guard = lock();
  if (!_videoExtract1 || !changeFilterResolution(_videoExtract1->getOutputVideoResolution(), value) ||
      !stopForChange())
    return;
  _videoExtract1->setOutputVideoResolution(value);
  unsigned width = 0, height = 0;
  frameSize(value, width, height);
  _drawFrame1->setSize(width, height);
  rebuildAfterChange();
}

int Orrin::getPartialZoomSourceVideoResolution() const {
  auto guard = lock();
  return _videoExtract1 ? _videoExtract1->getOutputVideoResolution() : 0;
}

void Orrin::setPartialZoomOutputVideoResolution(int value) {
  auto guard = lock();
  if (!rows::kPartialZoomOutputVideoResolution.takes(value)) return;
  _status.partialZoomOutputVideoResolution = value;
  announce();
}

int Orrin::getPartialZoomOutputVideoResolution() const {
  auto guard = lock();
  return _status.partialZoomOutputVideoResolution;
}

void Orrin::setBulgelensOutputVideoResolution(int value) {
  auto guard = lock();
  if (!rows::kBulgelensOutputVideoResolution.takes(value)) return;
  _status.bulgelensOutputVideoResolution = value;
  announce();
}

int Orrin::getBulgelensOutputVideoResolution() const {
  auto guard = lock();
  return _status.bulgelensOutputVideoResolution;
}

void Orrin::setBulgelensMaskType(int value) {
  auto guard = lock();
  if (!rows::kBulgelensMaskType.takes(value)) return;
  if (_drawFrame2) _drawFrame2->setFrameType(value);
  _status.bulgelensMaskType = value;
  announce();
}

int Orrin::getBulgelensMaskType() const {
  auto guard = lock();
  return _status.bulgelensMaskType;
}

void Orrin::setBulgelensMaskSize(int width, int height) {
  auto guard = lock();
  if (!rows::kBulgelensMaskWidth.takes(width) || !rows::kBulgelensMaskHeight.takes(height)) return;
  if (_drawFrame2) _drawFrame2->setSize(static_cast<unsigned>(width), static_cast<unsigned>(height));
  _status.bulgelensMaskWidth = width;
  _status.bulgelensMaskHeight = height;
  announce();
}

void Orrin::getBulgelensMaskSize(int& width, int& height) const {
  auto guard = lock();
  width = _status.bulgelensMaskWidth;
  height = _status.bulgelensMaskHeight;
}

void Orrin::setImageCompoundBaseVideoResolution(int value) {
  auto guard = lock();
  if (!_reshaperSub || !changeFilterResolution(_reshaperSub->getOutputVideoResolution(), value) ||
      !stopForChange())
    return;
  _reshaperSub->setOutputVideoResolution(value);
  rebuildAfterChange();
}

int Orrin::getImageCompoundBaseVideoResolution() const {
  auto guard = lock();
  return _reshaperSub ? _reshaperSub->getOutputVideoResolution() : 0;
}

void Orrin::setImageCompoundAdditionalVideoResolution(int value) {
  auto guard = lock();
  if (!_videoExtract2 || !changeFilterResolution(_videoExtract2->getOutputVideoResolution(), value) ||
      !stopForChange())
    return;
  _videoExtract2->setOutputVideoResolution(value);
  unsigned width = 0, height = 0;
  frameSize(value, width, height);
  _drawFrame3->setSize(width, height);
  rebuildAfterChange();
}

int Orrin::getImageCompoundAdditionalVideoResolution() const {
  auto guard = lock();
  return _videoExtract2 ? _videoExtract2->getOutputVideoResolution() : 0;
}

void Orrin::setImageCompoundMaskType(int value) {
  auto guard = lock();
  if (!rows::kImageCompoundMaskType.takes(value)) return;
  if (_drawFrame3) _drawFrame3->setFrameType(value == MaskOval ? 1 : 0);
  _status.imageCompoundMaskType = value;
  announce();
}

int Orrin::getImageCompoundMaskType() const {
  auto guard = lock();
  return _status.imageCompoundMaskType;
}

void Orrin::setImageCompoundBlendingType(int value) {
  auto guard = lock();
  if (!rows::kImageCompoundBlendingType.takes(value)) return;
  _status.imageCompoundBlendingType = value;
  announce();
}

int Orrin::getImageCompoundBlendingType() const {
  auto guard = lock();
  return _status.imageCompoundBlendingType;
}

void Orrin::setFocusCoordinate(int value) {
  auto guard = lock();
  if (rows::kFocusCoordinate.takes(value)) _focusCoordinate = value;
}

int Orrin::getFocusCoordinate() const {
  auto guard = lock();
  return _focusCoordinate;
}

// Places the pointer capture region: the whole desktop relative to the
// video window, so every receiver can map the presenter's pointer onto the
// picture.
void Orrin::computeFocusRegion() {
  auto guard = lock();
  if (_focusDisplay == flat::FocusDisplayNone || !_graphManager || !_cursorpin || !awaitGraph()) return;
  int x = 0, y = 0;
  unsigned w = 1, h = 1, desktopWidth = 0, desktopHeight = 0;
  if (_focusCoordinate == VideoWindow) {
    // The pointer's positions are desktop positions: the video window's place
    // in its owner is taken on the desktop.
    _graphManager->getVideoWindowPosition(x, y);
    _graphManager->getVideoWindowSize(w, h);
    if (_ownerWindow) {
      const platform::devices::WindowPoint origin = platform::devices::windowOrigin(_ownerWindow);
      x += origin.x;
      y += origin.y;
    }
    const platform::devices::WindowSize desktop = platform::devices::desktopSize();
    desktopWidth = static_cast<unsigned>(desktop.width);
    desktopHeight = static_cast<unsigned>(desktop.height);
  }
  const FocusRegion region = focusRegion(_focusCoordinate, x, y, w, h, desktopWidth, desktopHeight);
  _cursorpin->setNormalizedOrigin(region.originX, region.originY);
  _cursorpin->setNormalizedSize(region.width, region.height);
}

void Orrin::setDirectVideoModeOn(bool value) {
  auto guard = lock();
  if (!_graphManager || !changeGraphSetting(_directVideoModeOn, value)) return;
  _status.directVideoModeOn = _directVideoModeOn ? 1 : 0;
  announce();
}

bool Orrin::getDirectVideoModeOn() const {
  auto guard = lock();
  return _directVideoModeOn;
}

void Orrin::setDVInterleavedModeOn(bool value) {
  auto guard = lock();
  if (!_graphManager || !changeGraphSetting(_dvInterleavedModeOn, value)) return;
  _status.dvInterleavedModeOn = _dvInterleavedModeOn ? 1 : 0;
  announce();
}

bool Orrin::getDVInterleavedModeOn() const {
  auto guard = lock();
  return _dvInterleavedModeOn;
}

bool Orrin::isValidDVInterleavedMode() const {
  auto guard = lock();
  const vzFilter* source = videoSource();
  return source && source->getClassType() == vzCaptureFilter::getStaticClassType() &&
         static_cast<const vzCaptureFilter*>(source)->isDigitalVideo();
}

const koString& Orrin::getCaption() const {
  auto guard = lock();
  return threadCopy(_caption);
}

// ---------------------------------------------------------------------------
// The local video window.

void Orrin::setVideoWindowPolicy(int value) {
  auto guard = lock();
  if (rows::kVideoWindowPolicy.takes(value)) _videoWindowPolicy = value;
}

int Orrin::getVideoWindowPolicy() const {
  auto guard = lock();
  return _videoWindowPolicy;
}

void Orrin::setKeepVideoAspect(bool value) {
  auto guard = lock();
  _keepVideoAspect = value;
}

bool Orrin::getKeepVideoAspect() const {
  auto guard = lock();
  return _keepVideoAspect;
}

void Orrin::setFitWindowToVideo(bool value) {
  auto guard = lock();
  _fitWindowToVideo = value;
}

bool Orrin::getFitWindowToVideo() const {
  auto guard = lock();
  return _fitWindowToVideo;
}

// Lays the local view out in the owner window. With the original size and
// fitting asked for, the host is first told the video's size ("ResizeForm",
// the size carried by value in the datum, flat_types.h) and the owner's size
// is read again afterwards.
void Orrin::computeVideoWindow() {
  auto guard = lock();
  if (!_ownerWindow || !_graphManager || !awaitGraph()) return;
  unsigned videoWidth = 0, videoHeight = 0;
  platform::devices::WindowSize owner = platform::devices::windowSize(_ownerWindow);
  _graphManager->getVideoWindowResolution(videoWidth, videoHeight);
  if (_videoWindowPolicy == OriginalSize && videoWidth && videoHeight && _fitWindowToVideo) {
    if (_uiCallback) _uiCallback(engines::kResizeForm, engines::resizeFormDatum(videoWidth, videoHeight), _uiCallbackUserData);
    owner = platform::devices::windowSize(_ownerWindow);
  }
  const engines::VideoWindowPlacement p =
      engines::placeVideoWindow(_videoWindowPolicy, _keepVideoAspect, static_cast<unsigned>(owner.width),
                                static_cast<unsigned>(owner.height), videoWidth, videoHeight);
  _graphManager->setVideoWindowSize(p.width, p.height);
  _graphManager->setVideoWindowPosition(p.x, p.y);
}

// ---------------------------------------------------------------------------
// Volume and quit.

void Orrin::getVolume(int& left, int& right) const {
  auto guard = lock();
  left = right = 0;
  if (_loudmeter) _loudmeter->getVolume(left, right);
}

void Orrin::setVolumeEvaluationTime(int value) {
  auto guard = lock();
  if (_loudmeter && rows::kVolumeEvaluationTime.takes(value))
    _loudmeter->setEvaluationTime(static_cast<unsigned long>(value));
}

int Orrin::getVolumeEvaluationTime() const {
  auto guard = lock();
  return _loudmeter ? static_cast<int>(_loudmeter->getEvaluationTime()) : 0;
}

void Orrin::quit() { _quit = true; }
