// The operations of PellamIf that no other file details: start, the
// pointer transmission switch, reception indicators, group address and time
// to live, rejection addresses, statistics, pointer sender settings,
// detectors, the pointer settings, volume and freeze.
//
// Every operation takes the engine lock, and leaves it while the graph
// changes state or the pointer sender waits for the network. Remote calls
// are outside input:
// every index, code, count, rate and size is checked against the settings
// table (rmi/pellam/PellamIf.settings) for every caller, and an address must be a
// numeric multicast group.
#include "HeraldaReceiver.h"
#include "Pellam.h"
#include "flat_figure.h"
#include "PellamIfSettings.h"
#include "pellam_filters.h"
#include "pellam_settings_file.h"
#include "remote_call.h"
#include "rmilink/rmi_codec.h"
#include "vzGraphManager.h"
#include "vzMulticastAddress.h"
#include "vzMulticastDetectors.h"

using namespace pellam;

namespace {

namespace rows = engine_settings::pellam;

// Addresses longer than this many characters are refused by setAddress and addRejectionAddress
// before any receiver is touched.
constexpr unsigned kMaxAddressLength = 255;
// The window, in milliseconds, that wasDetectedMulticast hands to the detectors' detected check.
constexpr unsigned long kDetectionWindowMs = 1000;

// Removes the entry holding `text` from a receiver's rejection list.
template <typename Receiver>
void removeRejection(Receiver& receiver, const koString& text) {
  // Entries are compared by text, so the receiver's own indices need not match those of the
  // engine's list; an address the receiver does not hold leaves it unchanged.
  for (unsigned i = 0; i < receiver.getNumRejectionAddress(); ++i) {
    if (receiver.getRejectionAddress(i) == text.c_str()) {
      // Only the first match is removed. addRejectionAddress appends an address only when the
      // engine's list lacks it, so one removal undoes one addition.
      receiver.removeRejectionAddress(i);
      return;
    }
  }
}

using engines::flatFigure;

// A receiver's statistics.
using Statistic = unsigned (vzInfluxFilter::*)() const;
// Pointers to const member functions of vzInfluxFilter, so statistic and statisticSum serve all
// five figures; each getter below pairs a receiver with one of them.
constexpr Statistic kReceiveRate = &vzInfluxFilter::getReceiveRate;
constexpr Statistic kFrameRate = &vzInfluxFilter::getFrameRate;
constexpr Statistic kDropPackets = &vzInfluxFilter::getNumDropPackets;
constexpr Statistic kDropFrames = &vzInfluxFilter::getNumDropFrames;
constexpr Statistic kPacketSize = &vzInfluxFilter::getPacketSize;

// One receiver's statistic, read under the engine lock, capped at an int's
// largest.
int statistic(const engines::EngineLock& engineLock, const koObjectPtr<vzInfluxFilter>& receiver, Statistic figure) {
  // The figure is read while the engine lock is held, like every other operation. flatFigure caps
  // it, so a receiver answering 3000000000 reads as 2147483647.
  auto guard = engineLock.hold();
  return flatFigure((receiver.get()->*figure)());
}

// The sum of the receivers' statistic, likewise.
int statisticSum(const engines::EngineLock& engineLock, const koArray<koObjectPtr<vzInfluxFilter>>& receivers,
                 Statistic figure) {
  auto guard = engineLock.hold();
  // The sum is kept in unsigned long long, so adding unsigned figures cannot wrap before
  // flatFigure caps it. Two receivers at 3000000000 each sum to 6000000000, which is returned as
  // 2147483647; an empty array gives 0.
  unsigned long long sum = 0;
  for (unsigned i = 0; i < receivers.getSize(); ++i) sum += (receivers[i].get()->*figure)();
  return flatFigure(sum);
}

}  // namespace

// The flag buildGraph sets after each build and tearDownGraph sets back to true.
bool Pellam::getValid() const {
  auto guard = _lock.hold();
  return _valid;
}

// Copies the last failure recordFailure stored: count grows with every failure, while category and
// text are those of the most recent one.
void Pellam::getErrorMessage(int& count, int& category, koString& text) const {
  auto guard = _lock.hold();
  count = _error.count;
  category = _error.category;
  text = _error.text;
}

// Nothing happens when the value is unchanged, or when the graph stays busy past the wait
// (awaitGraph then records "Graph: busy"). The graph runs only if the last build left it playable;
// otherwise the stored _start is used by the next buildAndRun.
void Pellam::setStart(bool start) {
  auto guard = _lock.hold();
  if (start == _start || !awaitGraph()) return;
  _start = start;
  changeGraphState(_playable && start);
}

bool Pellam::getStart() const {
  auto guard = _lock.hold();
  return _start;
}

// Forwarded to the pointer sender; the graph is not rebuilt.
void Pellam::setPointerTransmissionOn(bool value) {
  auto guard = _lock.hold();
  _pointerSender->setEnableTransmission(value);
}

bool Pellam::getPointerTransmissionOn() const {
  auto guard = _lock.hold();
  return _pointerSender->getEnableTransmission();
}

// True when either the main or the sub video receiver is streaming. The sub receiver is read even
// in layouts that do not connect it.
bool Pellam::receiveVideo() const {
  auto guard = _lock.hold();
  return _videoReceiverMain->isStreaming() || _videoReceiverSub->isStreaming();
}

bool Pellam::receiveAudio() const {
  auto guard = _lock.hold();
  return _audioReceiver->isStreaming();
}

bool Pellam::receivePointerFocus() const {
  auto guard = _lock.hold();
  return _pointerFocusReceiver->isStreaming();
}

// Every channel of the engine; the mediator moves on the work thread, and the
// remote control's channel after it (the channel follower).
void Pellam::setAddress(const koString& address) {
  // A too-long or non-multicast address is refused silently, with every channel left where it was.
  // Otherwise every receiver, the pointer sender, the status receiver and the mediator move, and
  // channelsMoved runs last, once all of them hold the new group.
  auto guard = _lock.hold();
  if (address.length() > kMaxAddressLength || !rmilink::isMulticastAddress(address)) return;
  for (vzInfluxFilter* receiver : {_videoReceiverMain.get(), _videoReceiverSub.get(), _audioReceiver.get(),
                                   _pointerFocusReceiver.get()})
    receiver->setAddress(address);
  for (unsigned i = 0; i < _pointerReceivers.getSize(); ++i) _pointerReceivers[i]->setAddress(address);
  changePointerSender([&address](vzOutfluxFilter& s) { s.setAddress(address); });
  if (_statusReceiver) _statusReceiver->setAddress(address);
  moveMediator(address);
  channelsMoved();
}

const koString& Pellam::getAddress() const {
  auto guard = _lock.hold();
  // The main video receiver's address stands for all of them, since setAddress gives every channel
  // the same group.
  return engines::threadCopy(_videoReceiverMain->getAddress());
}

void Pellam::setTimeToLive(unsigned long timeToLive) {
  auto guard = _lock.hold();
  // A value outside the settings row's range is refused silently, and every channel keeps its time
  // to live.
  if (!rows::kTimeToLive.takes(static_cast<long long>(timeToLive))) return;
  for (vzInfluxFilter* receiver : {_videoReceiverMain.get(), _videoReceiverSub.get(), _audioReceiver.get(),
                                   _pointerFocusReceiver.get()})
    receiver->setTimeToLive(timeToLive);
  for (unsigned i = 0; i < _pointerReceivers.getSize(); ++i) _pointerReceivers[i]->setTimeToLive(timeToLive);
  changePointerSender([timeToLive](vzOutfluxFilter& s) { s.setTimeToLive(timeToLive); });
  if (_statusReceiver) _statusReceiver->setTimeToLive(timeToLive);
  setMediatorTimeToLive(timeToLive);
  channelsMoved();
}

unsigned long Pellam::getTimeToLive() const {
  auto guard = _lock.hold();
  return _videoReceiverMain->getTimeToLive();
}

void Pellam::setSynchronizeSenderAddressOn(bool value) {
  auto guard = _lock.hold();
  _synchronizeSenderAddressOn = value;
}

bool Pellam::getSynchronizeSenderAddressOn() const {
  auto guard = _lock.hold();
  return _synchronizeSenderAddressOn;
}

// Takes no lock: no engine state is read or written.
koString Pellam::createIPv4Address() { return vzMulticastAddress::createAddress(vzMulticastAddress::IPv4Family); }

koString Pellam::createIPv6Address() { return vzMulticastAddress::createAddress(vzMulticastAddress::IPv6Family); }

// The address of the sender the main video receiver hears, not the group it listens on.
const koString& Pellam::getCurrentReceiveAddress() const {
  auto guard = _lock.hold();
  return engines::threadCopy(_videoReceiverMain->getSenderAddress());
}

unsigned Pellam::getNumRejectionAddress() const {
  auto guard = _lock.hold();
  return _rejections.getSize();
}

// An out-of-range index gives an empty string instead of failing.
koString Pellam::getRejectionAddress(unsigned index) {
  auto guard = _lock.hold();
  return index < _rejections.getSize() ? _rejections[index] : koString();
}

// The one list goes to every receiver but the pointer focus receiver, which
// keeps hearing every sender's pointer; new pointer receivers copy it.
void Pellam::addRejectionAddress(const koString& address) {
  // Empty, too-long or duplicate addresses, and any address once the list holds
  // kMaxRejectionAddresses, are refused without a report.
  auto guard = _lock.hold();
  if (address.isEmpty() || address.length() > kMaxAddressLength) return;
  if (_rejections.getSize() >= kMaxRejectionAddresses) return;
  unsigned existing = 0;
  // Only whether the address is found matters; the index written to existing is not used.
  if (_rejections.find(address, existing)) return;
  _rejections.append(address);
  for (vzInfluxFilter* receiver : {_videoReceiverMain.get(), _videoReceiverSub.get(), _audioReceiver.get()})
    receiver->addRejectionAddress(address);
  for (unsigned i = 0; i < _pointerReceivers.getSize(); ++i) _pointerReceivers[i]->addRejectionAddress(address);
  if (_statusReceiver) _statusReceiver->addRejectionAddress(address);
  setMediatorRejections();
}

void Pellam::removeRejectionAddress(unsigned index) {
  auto guard = _lock.hold();
  if (index >= _rejections.getSize()) return;
  // The text is copied before removeAt, because each receiver's entry is then looked up by text
  // through removeRejection.
  const koString address = _rejections[index];
  _rejections.removeAt(index);
  for (vzInfluxFilter* receiver : {_videoReceiverMain.get(), _videoReceiverSub.get(), _audioReceiver.get()})
    removeRejection(*receiver, address);
  for (unsigned i = 0; i < _pointerReceivers.getSize(); ++i) removeRejection(*_pointerReceivers[i], address);
  if (_statusReceiver) removeRejection(*_statusReceiver, address);
  setMediatorRejections();
}

// Statistics of one receiver (0 when its plug-in is missing).
int Pellam::getVideoReceiverMainReceiveRate() const { return statistic(_lock, _videoReceiverMain, kReceiveRate); }
// Each getter reads one figure of one receiver through statistic, under the lock and capped.
int Pellam::getVideoReceiverMainFrameRate() const { return statistic(_lock, _videoReceiverMain, kFrameRate); }
int Pellam::getVideoReceiverMainNumDropPackets() const { return statistic(_lock, _videoReceiverMain, kDropPackets); }
int Pellam::getVideoReceiverMainNumDropFrames() const { return statistic(_lock, _videoReceiverMain, kDropFrames); }
int Pellam::getVideoReceiverMainPacketSize() const { return statistic(_lock, _videoReceiverMain, kPacketSize); }

int Pellam::getVideoReceiverSubReceiveRate() const { return statistic(_lock, _videoReceiverSub, kReceiveRate); }
int Pellam::getVideoReceiverSubFrameRate() const { return statistic(_lock, _videoReceiverSub, kFrameRate); }
int Pellam::getVideoReceiverSubNumDropPackets() const { return statistic(_lock, _videoReceiverSub, kDropPackets); }
int Pellam::getVideoReceiverSubNumDropFrames() const { return statistic(_lock, _videoReceiverSub, kDropFrames); }
int Pellam::getVideoReceiverSubPacketSize() const { return statistic(_lock, _videoReceiverSub, kPacketSize); }

int Pellam::getAudioReceiverReceiveRate() const { return statistic(_lock, _audioReceiver, kReceiveRate); }
int Pellam::getAudioReceiverFrameRate() const { return statistic(_lock, _audioReceiver, kFrameRate); }
int Pellam::getAudioReceiverNumDropPackets() const { return statistic(_lock, _audioReceiver, kDropPackets); }
int Pellam::getAudioReceiverNumDropFrames() const { return statistic(_lock, _audioReceiver, kDropFrames); }
int Pellam::getAudioReceiverPacketSize() const { return statistic(_lock, _audioReceiver, kPacketSize); }

int Pellam::getPointerFocusReceiverReceiveRate() const { return statistic(_lock, _pointerFocusReceiver, kReceiveRate); }
int Pellam::getPointerFocusReceiverFrameRate() const { return statistic(_lock, _pointerFocusReceiver, kFrameRate); }
int Pellam::getPointerFocusReceiverNumDropPackets() const {
  return statistic(_lock, _pointerFocusReceiver, kDropPackets);
}
int Pellam::getPointerFocusReceiverNumDropFrames() const {
  return statistic(_lock, _pointerFocusReceiver, kDropFrames);
}
int Pellam::getPointerFocusReceiverPacketSize() const { return statistic(_lock, _pointerFocusReceiver, kPacketSize); }

// The pointer receivers together: sums, and the first one's packet size.
int Pellam::getPointerReceiverReceiveRate() const { return statisticSum(_lock, _pointerReceivers, kReceiveRate); }
int Pellam::getPointerReceiverFrameRate() const { return statisticSum(_lock, _pointerReceivers, kFrameRate); }
int Pellam::getPointerReceiverNumDropPackets() const { return statisticSum(_lock, _pointerReceivers, kDropPackets); }
int Pellam::getPointerReceiverNumDropFrames() const { return statisticSum(_lock, _pointerReceivers, kDropFrames); }

// Packet sizes are not summed: the first pointer receiver's is reported, or 0 while there are
// none.
int Pellam::getPointerReceiverPacketSize() const {
  auto guard = _lock.hold();
  return _pointerReceivers.getSize() > 0 ? flatFigure(_pointerReceivers[0]->getPacketSize()) : 0;
}

void Pellam::setPointerSenderMaxTransmissionRate(int value) {
  auto guard = _lock.hold();
  // A value outside the settings row leaves the sender unchanged; otherwise changePointerSender
  // applies it, and the lock is left while the sender waits for the network.
  if (rows::kPointerSenderMaxTransmissionRate.takes(value))
    changePointerSender([value](vzOutfluxFilter& s) { s.setMaximumTransmissionRate(static_cast<unsigned>(value)); });
}

int Pellam::getPointerSenderMaxTransmissionRate() const {
  auto guard = _lock.hold();
  // Capped by flatFigure to an int's largest value.
  return flatFigure(_pointerSender->getMaximumTransmissionRate());
}

void Pellam::setPointerSenderTransmissionCount(int value) {
  auto guard = _lock.hold();
  if (rows::kPointerSenderTransmissionCount.takes(value))
    changePointerSender([value](vzOutfluxFilter& s) { s.setTransmissionCount(static_cast<unsigned>(value)); });
}

int Pellam::getPointerSenderTransmissionCount() const {
  auto guard = _lock.hold();
  return flatFigure(_pointerSender->getTransmissionCount());
}

void Pellam::setPointerSenderPacketSize(int value) {
  auto guard = _lock.hold();
  if (rows::kPointerSenderPacketSize.takes(value))
    changePointerSender([value](vzOutfluxFilter& s) { s.setMaximumPacketSize(static_cast<unsigned>(value)); });
}

int Pellam::getPointerSenderPacketSize() const {
  auto guard = _lock.hold();
  return flatFigure(_pointerSender->getMaximumPacketSize());
}

// Detectors watch the status port of a group.
bool Pellam::addMulticastDetector(const koString& address) {
  auto guard = _lock.hold();
  // Only remote callers are held to a numeric multicast group; a local caller may add any address.
  // Without a detectors object the answer is false.
  if (engines::inRemoteCall() && !rmilink::isMulticastAddress(address)) return false;
  return _detectors && _detectors->add(address, engines::StatusPort);
}

bool Pellam::removeMulticastDetector(const koString& address) {
  auto guard = _lock.hold();
  return _detectors && _detectors->remove(address, engines::StatusPort);
}

bool Pellam::wasDetectedMulticast(const koString& address) {
  auto guard = _lock.hold();
  // Asks whether the group's status port was detected within kDetectionWindowMs.
  return _detectors && _detectors->detected(address, engines::StatusPort, kDetectionWindowMs);
}

// The pointer settings: each setter stores and tells the capture filter;
// none rebuilds.
void Pellam::setPointerAutomaticSetupOn(bool value) {
  // setupPointerAutomatically runs with _ownPort before setupPointerCapture, so the capture filter
  // is told after automatic setup has run.
  auto guard = _lock.hold();
  _pointers.automaticSetupOn = value;
  setupPointerAutomatically(_ownPort);
  setupPointerCapture();
}

bool Pellam::getPointerAutomaticSetupOn() const {
  auto guard = _lock.hold();
  return _pointers.automaticSetupOn;
}

void Pellam::setGeneralPointer(int value) {
  auto guard = _lock.hold();
  // An out-of-range value is refused, and the stored pointer stays.
  if (!rows::kGeneralPointer.takes(value)) return;
  _pointers.generalPointer = value;
  setupPointerCapture();
}

int Pellam::getGeneralPointer() const {
  auto guard = _lock.hold();
  return _pointers.generalPointer;
}

void Pellam::setRaiseOn(bool value) {
  auto guard = _lock.hold();
  _pointers.raiseOn = value;
  setupPointerCapture();
}

bool Pellam::getRaiseOn() const {
  auto guard = _lock.hold();
  return _pointers.raiseOn;
}

void Pellam::setRaisePointer(int value) {
  auto guard = _lock.hold();
  if (!rows::kRaisePointer.takes(value)) return;
  _pointers.raisePointer = value;
  setupPointerCapture();
}

int Pellam::getRaisePointer() const {
  auto guard = _lock.hold();
  return _pointers.raisePointer;
}

void Pellam::setDrawLocusOn(bool value) {
  auto guard = _lock.hold();
  _pointers.drawLocusOn = value;
  setupPointerCapture();
}

bool Pellam::getDrawLocusOn() const {
  auto guard = _lock.hold();
  return _pointers.drawLocusOn;
}

void Pellam::setLocusPointer(int value) {
  auto guard = _lock.hold();
  if (!rows::kLocusPointer.takes(value)) return;
  _pointers.locusPointer = value;
  setupPointerCapture();
}

int Pellam::getLocusPointer() const {
  auto guard = _lock.hold();
  return _pointers.locusPointer;
}

void Pellam::setPointer(int slot, int shape) {
  auto guard = _lock.hold();
  // The slot is checked by validSlot before it indexes slots, and the shape against the settings
  // row; either failing changes nothing.
  if (!validSlot(slot) || !rows::kPointer.takes(shape)) return;
  _pointers.slots[static_cast<std::size_t>(slot)].shape = shape;
  setupPointerCapture();
}

int Pellam::getPointer(int slot) const {
  auto guard = _lock.hold();
  // An invalid slot reads as 0.
  return validSlot(slot) ? _pointers.slots[static_cast<std::size_t>(slot)].shape : 0;
}

// A phrase with a line break is refused and the phrase held stays, so a
// save never meets a value its file cannot keep.
void Pellam::setPointerPhrase(int slot, const koString& phrase) {
  auto guard = _lock.hold();
  // A refused phrase leaves the held one in place; an accepted phrase is stored through
  // limitedPhrase.
  if (!validSlot(slot) || !takesPhrase(phrase)) return;
  _pointers.slots[static_cast<std::size_t>(slot)].phrase = limitedPhrase(phrase);
  setupPointerCapture();
}

const koString& Pellam::getPointerPhrase(int slot) const {
  auto guard = _lock.hold();
  return engines::threadCopy(validSlot(slot) ? _pointers.slots[static_cast<std::size_t>(slot)].phrase : koString());
}

void Pellam::setPointerColor(int slot, const unsigned char* rgb) {
  auto guard = _lock.hold();
  // rgb must point at three bytes in red, green, blue order, for example {255, 128, 0}; a null
  // pointer is ignored.
  if (!validSlot(slot) || rgb == nullptr) return;
  auto& colour = _pointers.slots[static_cast<std::size_t>(slot)].colour;
  colour = {rgb[0], rgb[1], rgb[2]};
  setupPointerCapture();
}

void Pellam::getPointerColor(int slot, unsigned char* rgb) const {
  auto guard = _lock.hold();
  if (rgb == nullptr) return;
  // For an invalid slot, zeros are written to all three bytes.
  const std::array<unsigned char, 3> colour =
      validSlot(slot) ? _pointers.slots[static_cast<std::size_t>(slot)].colour : std::array<unsigned char, 3>{};
  for (int i = 0; i < 3; ++i) rgb[i] = colour[static_cast<std::size_t>(i)];
}

void Pellam::getVolume(int& left, int& right) const {
  auto guard = _lock.hold();
  _loudmeter->getVolume(left, right);
}

void Pellam::setVolumeEvaluationTime(int value) {
  auto guard = _lock.hold();
  // A value outside the settings row leaves the loudmeter's evaluation time unchanged.
  if (rows::kVolumeEvaluationTime.takes(value)) _loudmeter->setEvaluationTime(static_cast<unsigned long>(value));
}

int Pellam::getVolumeEvaluationTime() const {
  auto guard = _lock.hold();
  return flatFigure(static_cast<unsigned>(_loudmeter->getEvaluationTime()));
}

// Frozen: the graph torn down and status records dropped unseen; thawing
// builds once, whatever changed meanwhile. A remote caller's freeze ends by
// itself after the remote freeze limit: its thaw may be lost on the way.
// One of the engine's own (the settings file, under the lock throughout) is
// its caller's to end.
void Pellam::freeze(bool on) {
  // Both directions need awaitGraph to succeed; when the graph stays busy, _frozen is unchanged
  // and only _remoteFreeze.follow below runs. When freezing, the status receiver stops before the
  // graph is torn down.
  auto guard = _lock.hold();
  if (on != _frozen && awaitGraph()) {
    if (on) {
      if (_statusReceiver) _statusReceiver->setReceiveOn(false);
      stopGraph();
      _frozen = true;
    } else {
      // _frozen is cleared before buildAndRun, because rebuild returns at once while _frozen is
      // set. The status receiver is switched back on only after the build.
      _frozen = false;
      buildAndRun();
      if (_statusReceiver) _statusReceiver->setReceiveOn(true);
    }
  }
  // Runs whether or not the state changed: it is given both the requested state and the resulting
  // one.
  _remoteFreeze.follow(on, _frozen);
}

bool Pellam::isFrozen() const {
  auto guard = _lock.hold();
  return _frozen;
}

void Pellam::endRemoteFreeze() {
  auto guard = _lock.hold();
  // A stopping engine ignores the end of a remote freeze. The callback thaws, then reports whether
  // the engine is still frozen, which is the case when awaitGraph failed.
  if (_stopping) return;
  _remoteFreeze.end([this] {
    freeze(false);
    return _frozen;
  });
}
