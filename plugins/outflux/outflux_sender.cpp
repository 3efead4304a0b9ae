/*
 * Implements the sender core of the multicast filter: a zeMessageSender plus a one-slot
 * zeSendQueue whose thread paces messages out. render packs each media sample with the connected
 * input type, the user data, a sequence number and a clock reading into a MediaSampleMessage and
 * posts it to the queue. Setters that reopen the socket (address, port, time to live) first cut
 * the queue through quietSender; onRun drains it through idleSender before resetting statistics.
 * saveBody and loadBody write and read the settings in one fixed field order. Most methods take
 * the recursive _lock, while the statistics and plain value getters read the sender without it.
 */
#include "outflux_sender.h"

#include <algorithm>
#include <cstring>

#include "MediaSampleMessage.h"
#include "log.h"
#include "preset_accessors.h"
#include "stream_io.h"
#include "zeaddresstext.h"
#include "zenetwork.h"

// The network layer is initialized before the sender opens and shut down after it closes; the
// accepted preset starts as typeAny, so every classifiable type is accepted until one is set.
OutfluxSender::OutfluxSender() {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  zeNetwork::initialize();
  _sender.open();
  _accepted.setType(MediaTypePreset::typeAny);
}

OutfluxSender::~OutfluxSender() {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  _sender.close();
  zeNetwork::shutdown();
}

// A type that cannot be classified is refused; otherwise each accepted field that is not its
// Unknown code must match, so an audio preset with one frequency and bitsUnknown accepts any bit
// count at that frequency. typePointer accepts without checking further fields.
HRESULT OutfluxSender::checkInputType(const AM_MEDIA_TYPE& mt) {
  MediaTypePreset proposed;
  if (!proposed.assign(mt)) return S_FALSE;
  const MediaTypePreset& a = _accepted;
  const int kind = a.getType();
  if (kind == MediaTypePreset::typeAny) return S_OK;
  if (kind != proposed.getType()) return S_FALSE;
  switch (kind) {
    case MediaTypePreset::typeVideo:
      if (a.getVideoFormat() != MediaTypePreset::videoUnknown && a.getVideoFormat() != proposed.getVideoFormat())
        return S_FALSE;
      return a.getVideoResolution() == MediaTypePreset::resUnknown ||
                     a.getVideoResolution() == proposed.getVideoResolution()
                 ? S_OK
                 : S_FALSE;
    case MediaTypePreset::typeAudio:
      if (a.getAudioFormat() != MediaTypePreset::audioUnknown && a.getAudioFormat() != proposed.getAudioFormat())
        return S_FALSE;
      if (a.getAudioFrequency() != MediaTypePreset::freqUnknown &&
          a.getAudioFrequency() != proposed.getAudioFrequency())
        return S_FALSE;
      if (a.getAudioStereo() != MediaTypePreset::stereoUnknown && a.getAudioStereo() != proposed.getAudioStereo())
        return S_FALSE;
      return a.getAudioBitCount() == MediaTypePreset::bitsUnknown ||
                     a.getAudioBitCount() == proposed.getAudioBitCount()
                 ? S_OK
                 : S_FALSE;
    case MediaTypePreset::typePointer:
      return S_OK;
    default:
      return S_FALSE;
  }
}

void OutfluxSender::setInputType(const AM_MEDIA_TYPE* mt) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // A null type or one that fails to copy leaves the filter disconnected with an empty input type.
  _connected = mt != nullptr && _inputType.assign(*mt);
  if (!_connected) {
    _inputType.clear();
    return;
  }
  AM_MEDIA_TYPE& own = _inputType.get();
  // Only the owned copy is changed: a fixed-size audio sample size of 4 is sent as 100000.
  if (own.majortype == MEDIATYPE_Audio && own.bFixedSizeSamples != FALSE && own.lSampleSize < kMinAudioSampleSize)
    own.lSampleSize = kMinAudioSampleSize;
}

// Render sends only while the socket is open, the switch is on and no halt is in force.
bool OutfluxSender::sending() const { return _sender.isOpen() && _enable.load() && !_halted.load(); }

HRESULT OutfluxSender::render(IMediaSample* sample) {
  if (sample == nullptr) return S_OK;
  // The message ahead may take long to be paced out: its slot is waited for
  // without the filter lock, so that no setter waits for it meanwhile.
  if (sending()) _queue.awaitSlot();
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // Checked again under the lock, because a stop, halt or reopen may have happened while render
  // waited for the slot.
  if (!sending()) return S_OK;
  MediaSampleMessage::Fields f;
  // Counts sent samples from the last onRun and wraps after 2^32.
  f.sequence = _sequence++;
  f.userData = _userData;
  f.userDataLength = _userDataLength;
  f.mediaType = _inputType.get();
  f.format = _inputType.get().pbFormat;
  // Without a format block the message carries a zero format length.
  f.formatLength = _inputType.get().pbFormat != nullptr ? _inputType.get().cbFormat : 0;
  _clock.update();
  f.senderClock = _clock.get();
  MediaSampleMessage::fromSample(sample, &f);
  // The message goes into the free slot of the send queue, whose thread paces it
  // out while this streaming thread goes on.
  try {
    MediaSampleMessage::write(_queue.begin(), f);
  } catch (...) {
    platform::log::caught("OutfluxSender::render");
    return S_OK;  // a sample beyond 4 GiB is dropped, the stream goes on
  }
  // Posting only after a successful write keeps a failed sample out of the queue.
  _queue.post();
  return S_OK;
}

zeMessageSender& OutfluxSender::idleSender() {
  _queue.flush();
  return _sender;
}

zeMessageSender& OutfluxSender::quietSender() {
  _queue.cancel();
  return _sender;
}

// The statistics restart once the samples rendered before have left.
void OutfluxSender::onRun() {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // The sequence restarts at 0 for each run, before the drained sender's statistics are reset.
  _sequence = 0;
  idleSender().resetStatistics();
  _queue.resetStatistics();
}

// A stop does not wait for the sample being paced out: what the last render
// posted is cut short too. The stream stops here: the copies of its last
// sample go (a sender whose graph leaves this stream out, another focus
// display, holds none); the next run allocates them anew.
void OutfluxSender::onStop() {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  _queue.cancel();
  _queue.releaseSlots();
  _sender.releasePackets();
  _sender.resetStatistics();
  _queue.resetStatistics();
}

// The field order must match loadBody: switch, user data length and bytes, seven preset codes as
// int32, address length, bytes and a zero, then port, time to live, packet size, rate, count,
// buffer size and interval.
HRESULT OutfluxSender::saveBody(IStream* stream) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  const zeString& address = _sender.getAddress();
  // An address longer than kMaxAddressLength is written clipped to that many bytes.
  const uint32_t addressLength = std::min<uint32_t>(static_cast<uint32_t>(std::strlen(addressText(address))), kMaxAddressLength);
  platform::com::FieldStream out(stream);
  out.put(_enable.load()).put(_userDataLength).putBytes(_userData, _userDataLength);
  out.put(int32_t(_accepted.getType())).put(int32_t(_accepted.getVideoFormat())).put(int32_t(_accepted.getVideoResolution()));
  out.put(int32_t(_accepted.getAudioFormat())).put(int32_t(_accepted.getAudioFrequency())).put(int32_t(_accepted.getAudioStereo()));
  out.put(int32_t(_accepted.getAudioBitCount()));
  out.put(addressLength).putBytes(addressText(address), addressLength).put(uint8_t{0});
  out.put(uint16_t(_sender.getPort())).put(uint32_t(_sender.getTimeToLive())).put(uint32_t(_sender.getPacketSize()));
  out.put(uint32_t(_sender.getMaximumTransmissionRate())).put(uint32_t(_sender.getTransmissionCount()));
  out.put(uint32_t(_sender.getSystemBufferSize())).put(float(_sender.getClockMinimumInterval()));
  return out.result();
}

// Reads in three stages; each applies its fields only after they were read, so a failure in the
// preset codes leaves the new switch and user data already in place.
HRESULT OutfluxSender::loadBody(IStream* stream) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  bool enable = true;
  uint32_t userLength = 0;
  BYTE user[sizeof _userData] = {};
  platform::com::FieldStream in(stream);
  in.get(&enable).getLength(&userLength, sizeof _userData).getBytes(user, userLength);
  if (FAILED(in.result())) return in.result();
  _enable.store(enable);
  // Copying the whole zero-initialized buffer also clears any tail of the previous user data.
  std::memcpy(_userData, user, sizeof user);
  _userDataLength = userLength;

  int32_t codes[7] = {};
  for (int32_t& c : codes) in.get(&c);
  if (FAILED(in.result())) return in.result();
  _accepted.setType(codes[0]);
  _accepted.setVideoFormat(codes[1]);
  _accepted.setVideoResolution(codes[2]);
  _accepted.setAudioFormat(codes[3]);
  _accepted.setAudioFrequency(codes[4]);
  _accepted.setAudioStereo(codes[5]);
  _accepted.setAudioBitCount(codes[6]);

  // From here a failure must not leave an open sender closed.
  const bool wasOpen = _sender.isOpen();
  // The sender is closed before its settings are read and changed.
  quietSender().close();
  HRESULT hr = S_OK;
  uint32_t addressLength = 0;
  char address[kMaxAddressLength + 1] = {};
  uint16_t port = 0;
  uint32_t ttl = 0, packetSize = 0, rate = 0, count = 0, bufferSize = 0;
  float interval = 0;
  // Reads the address bytes together with the zero saveBody wrote after them.
  in.getLength(&addressLength, kMaxAddressLength).getBytes(address, addressLength + 1);
  in.get(&port).get(&ttl).get(&packetSize).get(&rate).get(&count).get(&bufferSize).get(&interval);
  hr = in.result();
  if (SUCCEEDED(hr)) {
    // Re-terminates at the stated length rather than trusting the read zero.
    address[addressLength] = '\0';
    _sender.setAddress(zeString(address));
    _sender.setPort(port);
    _sender.setTimeToLive(ttl);
    _sender.setPacketSize(packetSize);
    _sender.setMaximumTransmissionRate(rate);
    _sender.setTransmissionCount(count);
    _sender.setSystemBufferSize(bufferSize);
    _sender.setClockMinimumInterval(interval);
  }
  // A sender open before is reopened whether or not reading succeeded; one closed before stays
  // closed with its new settings.
  if (wasOpen) _sender.open();
  return hr;
}

// IvzOutflux

HRESULT OutfluxSender::isSocketOpen(bool* open) {
  VZ_OUT(open);
  std::lock_guard<std::recursive_mutex> hold(_lock);
  *open = _sender.isOpen();
  return S_OK;
}

HRESULT OutfluxSender::getAbsoluteTime(LONGLONG* time) {
  VZ_OUT(time);
  // A separate clock and mutex let the pages' polling read the time without waiting for _lock,
  // which render holds.
  std::lock_guard<std::mutex> hold(_getterClockLock);
  _getterClock.update();
  *time = _getterClock.get();
  return S_OK;
}

HRESULT OutfluxSender::getTransmissionRate(unsigned* v) {
  VZ_OUT(v);
  *v = _sender.getTransmissionRate();
  return S_OK;
}

HRESULT OutfluxSender::getFrameRate(unsigned* v) {
  VZ_OUT(v);
  *v = _sender.getMessageRate();
  return S_OK;
}

HRESULT OutfluxSender::getNumSentPackets(unsigned* v) {
  VZ_OUT(v);
  *v = _sender.getNumSentPackets();
  return S_OK;
}

HRESULT OutfluxSender::getNumSentFrames(unsigned* v) {
  VZ_OUT(v);
  *v = _sender.getNumSentMessages();
  return S_OK;
}

template <class Get>
HRESULT OutfluxSender::inputCode(int* out, int unknown, Get get) {
  VZ_OUT(out);
  std::lock_guard<std::recursive_mutex> hold(_lock);
  if (!_connected) {
    *out = unknown;
    return S_OK;
  }
  MediaTypePreset classified;
  *out = classified.assign(_inputType.get()) ? get(classified) : unknown;
  return S_OK;
}

VZ_PRESETS(OutfluxSender, _accepted)

// The connected input type's codes, `Unknown` while there is none.
#define VZ_INPUT_PRESET(Name, Method, Unknown)                                                      \
  HRESULT OutfluxSender::getInput##Name(int* code) {                                                \
    return inputCode(code, Unknown, [](const MediaTypePreset& p) { return p.get##Method(); });       \
  }
VZ_INPUT_PRESET(MediaType, Type, MediaTypePreset::typeAny)
VZ_INPUT_PRESET(VideoFormat, VideoFormat, MediaTypePreset::videoUnknown)
VZ_INPUT_PRESET(VideoResolution, VideoResolution, MediaTypePreset::resUnknown)
VZ_INPUT_PRESET(AudioFormat, AudioFormat, MediaTypePreset::audioUnknown)
VZ_INPUT_PRESET(AudioFrequency, AudioFrequency, MediaTypePreset::freqUnknown)
VZ_INPUT_PRESET(AudioStereo, AudioStereo, MediaTypePreset::stereoUnknown)
VZ_INPUT_PRESET(AudioBitCount, AudioBitCount, MediaTypePreset::bitsUnknown)
#undef VZ_INPUT_PRESET

HRESULT OutfluxSender::getAddress(char* address) {
  // A null buffer is ignored; otherwise it must hold kMaxAddressLength + 1 bytes, and an empty
  // address is reported as "-".
  if (address == nullptr) return S_OK;
  const zeString current = _sender.getAddress();
  const char* text = addressText(current);
  if (text[0] == '\0') text = "-";
  const size_t n = std::min<size_t>(std::strlen(text), kMaxAddressLength);
  std::memcpy(address, text, n);
  address[n] = '\0';
  return S_OK;
}

HRESULT OutfluxSender::setAddress(const char* address) {
  // Empty or over-long addresses are ignored and still report S_OK.
  if (address == nullptr || address[0] == '\0') return S_OK;
  if (std::strlen(address) > kMaxAddressLength) return S_OK;  // beyond what callers and settings hold
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // The same address is a no-op and does not reopen the sender.
  if (std::strcmp(addressText(_sender.getAddress()), address) == 0) return S_OK;
  // A different address reopens the sender even when it was closed before.
  quietSender().close();
  _sender.setAddress(zeString(address));
  _sender.open();
  return S_OK;
}

HRESULT OutfluxSender::getPort(unsigned short* port) {
  VZ_OUT(port);
  *port = _sender.getPort();
  return S_OK;
}

HRESULT OutfluxSender::setPort(unsigned short port) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // An unchanged port leaves the sender as it is; a new one reopens it even if it was closed.
  if (_sender.getPort() == port) return S_OK;
  quietSender().close();
  _sender.setPort(port);
  _sender.open();
  return S_OK;
}

HRESULT OutfluxSender::getTimeToLive(ULONG* ttl) {
  VZ_OUT(ttl);
  *ttl = _sender.getTimeToLive();
  return S_OK;
}

HRESULT OutfluxSender::setTimeToLive(ULONG ttl) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  if (_sender.getTimeToLive() == ttl) return S_OK;
  quietSender().close();
  _sender.setTimeToLive(ttl);
  _sender.open();
  return S_OK;
}

HRESULT OutfluxSender::getEnableTransmission(bool* on) {
  VZ_OUT(on);
  *on = _enable.load();
  return S_OK;
}

HRESULT OutfluxSender::setEnableTransmission(bool on) {
  // Lock-free: render reads the switch before its wait and again under the lock.
  _enable.store(on);
  return S_OK;
}

HRESULT OutfluxSender::getTransmissionCount(unsigned* n) {
  VZ_OUT(n);
  *n = _sender.getTransmissionCount();
  return S_OK;
}

HRESULT OutfluxSender::setTransmissionCount(unsigned n) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  _sender.setTransmissionCount(n);
  return S_OK;
}

HRESULT OutfluxSender::getMaximumTransmissionRate(unsigned* v) {
  VZ_OUT(v);
  *v = _sender.getMaximumTransmissionRate();
  return S_OK;
}

HRESULT OutfluxSender::setMaximumTransmissionRate(unsigned v) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // Zero is stored as 1.
  _sender.setMaximumTransmissionRate(v == 0 ? 1 : v);
  return S_OK;
}

HRESULT OutfluxSender::getSystemBufferSize(unsigned* v) {
  VZ_OUT(v);
  *v = _sender.getSystemBufferSize();
  return S_OK;
}

HRESULT OutfluxSender::setSystemBufferSize(unsigned v) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // Zero is stored as 1, as for the rate.
  _sender.setSystemBufferSize(v == 0 ? 1 : v);
  return S_OK;
}

HRESULT OutfluxSender::getClockMinimumInterval(float* v) {
  VZ_OUT(v);
  *v = static_cast<float>(_sender.getClockMinimumInterval());
  return S_OK;
}

HRESULT OutfluxSender::setClockMinimumInterval(float v) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  _sender.setClockMinimumInterval(v);
  return S_OK;
}

HRESULT OutfluxSender::measureClockMinimumInterval() {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // Calibration replaces the sender's interval, which the frame page reads back and then restores.
  _sender.calibrateClock();
  return S_OK;
}

HRESULT OutfluxSender::getMaximumPacketSize(unsigned* v) {
  VZ_OUT(v);
  *v = _sender.getPacketSize();
  return S_OK;
}

HRESULT OutfluxSender::setMaximumPacketSize(unsigned v) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  _sender.setPacketSize(v);
  return S_OK;
}

void OutfluxSender::haltSending() {
  // The halt is set before cancelling, so a render that wakes from its wait sees sending() false
  // and posts nothing.
  _halted.store(true);
  cancelSending();
}

// A render that waits for the queue posts once the first cut frees its slot:
// the second (under the lock, which the render posts under) cuts that too.
HRESULT OutfluxSender::cancelSending() {
  _queue.cancel();
  std::lock_guard<std::recursive_mutex> hold(_lock);
  _queue.cancel();
  return S_OK;
}

HRESULT OutfluxSender::getUserData(BYTE* data, unsigned* length) {
  VZ_OUT(length);
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // data may be null to query the length only; otherwise it must hold _userDataLength bytes.
  if (data != nullptr) std::memcpy(data, _userData, _userDataLength);
  *length = _userDataLength;
  return S_OK;
}

HRESULT OutfluxSender::setUserData(const BYTE* data, unsigned length) {
  std::lock_guard<std::recursive_mutex> hold(_lock);
  // A null pointer clears the user data; longer input is clipped to the buffer's size.
  const unsigned n = data == nullptr ? 0 : std::min<unsigned>(length, sizeof _userData);
  std::memset(_userData, 0, sizeof _userData);
  if (n > 0) std::memcpy(_userData, data, n);
  _userDataLength = n;
  return S_OK;
}
