// Following the sender's status: the status records (rebuild on a layout
// change, zoom and overlay values set in place, the sender's group followed
// when asked), the reconnect requests of the graph, the DV decoder's
// resolution and the liveness of the sender.
//
// A status record is outside input: a field holding a value this receiver
// does not know keeps the current layout (or the current in-place value),
// never indexes a table, and is reported once, when it arrives.
#include "HeraldaReceiver.h"
#include "Pellam.h"
#include "com_ptr.h"
#include "device_interfaces.h"
#include "koNotify.h"
#include "pellam_filters.h"
#include "rmilink/rmi_codec.h"
#include "vzGraphManager.h"

using namespace pellam;

namespace {

constexpr int kFullDVResolution = 1000;   // IIPDVDec: 720 by 480 or 576

const struct {
  int bit;
  const char* name;
} kStatusFields[] = {{HeraldaFocusDisplayBit, "focus display"},
                     {HeraldaPartialZoomOutputVideoResolutionBit, "partial zoom resolution"},
                     {HeraldaBulgelensOutputVideoResolutionBit, "zoom resolution"},
                     {HeraldaBulgelensMaskTypeBit, "zoom mask type"},
                     {HeraldaBulgelensMaskWidthBit, "zoom mask width"},
                     {HeraldaBulgelensMaskHeightBit, "zoom mask height"},
                     {HeraldaImageCompoundMainVideoResolutionBit, "overlay resolution"},
                     {HeraldaImageCompoundMaskTypeBit, "overlay mask type"},
                     {HeraldaImageCompoundBlendingTypeBit, "overlay blending"},
                     {HeraldaImageCompoundMainVideoSizeBit, "overlay size"},
                     {HeraldaMulticastAddressBit, "group address"}};

// Reports each field; answers how many.
unsigned reportInvalid(unsigned fields) {
  unsigned reported = 0;
  for (const auto& f : kStatusFields) {
    if ((fields & static_cast<unsigned>(f.bit)) == 0) continue;
    koNotify::post(koNotify::Warn, "Pellam: the sender's status holds an unknown %s; it is ignored", f.name);
    ++reported;
  }
  return reported;
}

}  // namespace

void Pellam::statusProc(int mask, const Heralda& record, void* user) {
  static_cast<Pellam*>(user)->onStatus(mask, record);
}

void Pellam::graphEventProc(int kind, void*, void*, void* user) { static_cast<Pellam*>(user)->onGraphEvent(kind); }

void Pellam::filtersAddedProc(const koObjectPtr<vzFilter>* filters, unsigned count, void* user) {
  static_cast<Pellam*>(user)->onFiltersAdded(filters, count);
}

unsigned Pellam::getNumStatusReports() const {
  auto guard = _lock.hold();
  return _statusReports;
}

bool Pellam::receiveSenderData() const {
  return senderPresent(now(), _lastStatusTime, _options.statusLifetimeMs);
}

void Pellam::onStatus(int mask, const Heralda& record) {
  _lastStatusTime = now();
  if (mask == 0) return;
  auto guard = _lock.hold();
  if (_stopping) return;
  engines::TimerPause pause(_callback);
  const unsigned invalid = invalidStatusFields(record);
  // An empty address marks no change of group; it is no fault to report.
  const unsigned fresh = invalid & static_cast<unsigned>(mask) &
                         ~(record.multicastAddress.isEmpty() ? unsigned{HeraldaMulticastAddressBit} : 0u);
  _statusReports += reportInvalid(fresh);
  if ((mask & HeraldaLayoutBits) != 0 && (invalid & HeraldaLayoutBits) == 0) applyLayout(record);
  if ((mask & HeraldaInPlaceBits) != 0) applyInPlace(record, invalid);
  if ((mask & HeraldaMulticastAddressBit) != 0 && _synchronizeSenderAddressOn) followSenderAddress(record.multicastAddress);
  computeVideoWindow();
}

// The output sizes are set between tear-down and build, so that no filter
// reconnects inside a running graph.
void Pellam::applyLayout(const Heralda& record) {
  _directVideoModeOn = record.directVideoModeOn != 0;
  _dvInterleavedModeOn = record.dvInterleavedModeOn != 0;
  _focusDisplay = record.focusDisplay;
  _senderAudioOn = record.audioOn != 0;
  if (!_frozen && !stopGraph()) return;
  _reshaper1->setOutputVideoResolution(record.partialZoomOutputVideoResolution);
  _bulgelens->setOutputVideoResolution(record.bulgelensOutputVideoResolution);
  // A size in no entry of the table stands for the code, which names the nearest.
  _reshaper2->setOutputVideoResolution(record.imageCompoundMainVideoResolution);
  _reshaper2->setOutputVideoSize(record.imageCompoundMainVideoWidth, record.imageCompoundMainVideoHeight);
  if (_frozen) return;
  buildAndRun();
}

// Only values that differ from those given last reach the filters: a
// repeated value never makes a filter redo its tables.
void Pellam::applyInPlace(const Heralda& r, unsigned invalid) {
  const auto valid = [invalid](int bit) { return (invalid & static_cast<unsigned>(bit)) == 0; };
  if (valid(HeraldaBulgelensMaskTypeBit) && r.bulgelensMaskType != _inPlace.bulgelensMask) {
    _bulgelens->setMask(r.bulgelensMaskType);
    _inPlace.bulgelensMask = r.bulgelensMaskType;
  }
  if (valid(HeraldaBulgelensMaskWidthBit) && valid(HeraldaBulgelensMaskHeightBit) &&
      (r.bulgelensMaskWidth != _inPlace.bulgelensMaskWidth || r.bulgelensMaskHeight != _inPlace.bulgelensMaskHeight)) {
    _bulgelens->setMaskSize(static_cast<unsigned>(r.bulgelensMaskWidth), static_cast<unsigned>(r.bulgelensMaskHeight));
    _inPlace.bulgelensMaskWidth = r.bulgelensMaskWidth;
    _inPlace.bulgelensMaskHeight = r.bulgelensMaskHeight;
  }
  if (valid(HeraldaImageCompoundMaskTypeBit) && r.imageCompoundMaskType != _inPlace.layerblendMask) {
    _layerblend->setMask(r.imageCompoundMaskType);
    _inPlace.layerblendMask = r.imageCompoundMaskType;
  }
  if (valid(HeraldaImageCompoundBlendingTypeBit) && r.imageCompoundBlendingType != _inPlace.layerblendBlending) {
    _layerblend->setBlending(r.imageCompoundBlendingType);
    _inPlace.layerblendBlending = r.imageCompoundBlendingType;
  }
}

// Only a numeric multicast group other than the current one moves the
// receiver: every channel, as setAddress moves them, the remote control's
// through the channel follower.
void Pellam::followSenderAddress(const koString& address) {
  if (!rmilink::isMulticastAddress(address)) return;
  if (address == _videoReceiverMain->getAddress().c_str()) return;
  setAddress(address);
}

void Pellam::onGraphEvent(int kind) {
  if (kind != GraphReconnectRequest) return;
  auto guard = _lock.hold();
  if (_stopping) return;
  engines::TimerPause pause(_callback);
  rebuild();
  computeVideoWindow();
}

void Pellam::onFiltersAdded(const koObjectPtr<vzFilter>* filters, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    IBaseFilter* filter = filters[i] ? filters[i]->getBaseFilter() : nullptr;
    if (filter == nullptr) continue;
    platform::com::ComPtr<IIPDVDec> decoder;
    if (filter->QueryInterface(IID_IIPDVDec, decoder.putVoid()) != S_OK || !decoder) continue;
    decoder->put_IPDisplay(kFullDVResolution);
    return;
  }
}
