/*
 * Turns multicast media-sample messages into samples that an output pin delivers. The network
 * callback goes through onMessage into takeMessage under _lock. A message of an unsettled type is
 * held as a startup candidate until its type settles, and those samples are then replayed once
 * after connecting. Messages of the connected type go to a bounded queue, which deliver drains
 * through a condition variable. Socket settings change only through reopen under _netLock. Media
 * types sit under _typeLock, which is taken after _lock or _replayLock, and the settings are
 * written and read back by saveBody and loadBody in the same field order.
 */
#include "influx_receiver.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "log.h"
#include "media_type_text.h"
#include "preset_accessors.h"
#include "stream_io.h"
#include "zeaddresstext.h"
#include "zenetwork.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

// The parsed media type without copying its format block.
AM_MEDIA_TYPE viewOf(const MediaSampleMessage::Fields& f) {
  // The view borrows f's format bytes and has no owner, so it must not outlive f and must never be
  // freed.
  AM_MEDIA_TYPE mt = f.mediaType;
  mt.pUnk = nullptr;
  mt.cbFormat = f.formatLength;
  mt.pbFormat = const_cast<BYTE*>(f.format);
  return mt;
}

// Truncates to capacity - 1 characters and always terminates: "abcdef" with capacity 4 gives "abc"
// and a zero byte.
void copyText(char* out, const char* text, size_t capacity) {
  const size_t n = std::min(std::strlen(text), capacity - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// Drops every record of `list` with its owner reference.
void dropAll(SampleList& list) {
  while (ReceivedSample* r = list.take(0)) r->release();
}

}  // namespace

// The network layer is initialized before the socket opens. Both callbacks are registered before
// open, so the first message already reaches this object through the `this` context.
InfluxReceiver::InfluxReceiver() {
  zeNetwork::initialize();
  Guard net(_netLock);
  _receiver.setReceiveProc(&InfluxReceiver::receiveProc, this);
  _receiver.setQuietProc(&InfluxReceiver::quietProc);
  _receiver.open();
}

// Closing first, under _netLock, stops callbacks before their procs are cleared.
void InfluxReceiver::shutdown() {
  Guard net(_netLock);
  _receiver.close();
  _receiver.setReceiveProc(nullptr, nullptr);  // a later open would not call back
  _receiver.setQuietProc(nullptr);
}

// shutdown runs first so that no callback adds records while the lists below are released. The
// replay and queue locks are nested inside _lock, the same order onQuiet and the destructor use
// elsewhere.
InfluxReceiver::~InfluxReceiver() {
  shutdown();
  zeNetwork::shutdown();
  Guard hold(_lock);
  dropAll(_startup);
  {
    Guard replay(_replayLock);
    dropAll(_replay);
  }
  Guard queue(_queueLock);
  dropAll(_queue);
}

// Static trampoline: self is the `this` registered in the constructor. The time the message began
// is read from the receiver while the callback runs.
void InfluxReceiver::receiveProc(char* data, uint32_t length, void* self) {
  auto* receiver = static_cast<InfluxReceiver*>(self);
  receiver->onMessage(reinterpret_cast<const uint8_t*>(data), length, receiver->_receiver.getMessageBegan());
}

void InfluxReceiver::quietProc(void* self) { static_cast<InfluxReceiver*>(self)->onQuiet(); }

// Drops the pending replay records once no message has arrived for kStaleReplayMs, but never while
// a replay is armed. The pool's free records are given back after all locks are released.
void InfluxReceiver::onQuiet() {
  {
    Guard hold(_lock);
    if (clockMs() - _lastMessageMs >= kStaleReplayMs) {
      Guard replay(_replayLock);
      if (!_replayOn) dropAll(_replay);
    }
  }
  _pool.giveBackFree();
}

// Returns nullptr, after releasing the record and counting an overflow, when the sample budget
// refuses the data length, so every caller must check. Absent times are stored as null pointers,
// and a sequence gap forces the discontinuity flag.
ReceivedSample* InfluxReceiver::makeRecord(const MediaSampleMessage::Fields& f, const AM_MEDIA_TYPE& type, bool gap) {
  ReceivedSample* r = _pool.acquire();
  r->setMediaType(type);
  r->setAbsoluteTime(f.senderClock);
  r->setStartTime(f.hasStart ? &f.start : nullptr);
  r->setStopTime(f.hasStop ? &f.stop : nullptr);
  r->setMediaStart(f.hasMediaStart ? &f.mediaStart : nullptr);
  r->setMediaStop(f.hasMediaStop ? &f.mediaStop : nullptr);
  r->setSyncPoint(f.syncPoint);
  r->setDiscontinuity(f.discontinuity || gap);
  r->setPreroll(f.preroll);
  if (!r->setDataLength(f.dataLength)) {
    r->release();
    _overflow.fetch_add(1);
    // Static across all receivers: exchange returns the old value, so the warning is posted once
    // per process.
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
      platform::log::post(platform::log::Warn,
                          "Influx: pictures dropped: the received pictures of all streams may hold %zu MiB together",
                          ReceivedSample::getLargeBudget() >> 20);
    return nullptr;
  }
  // Skipping zero lengths keeps memcpy away from a possibly null data pointer.
  if (f.dataLength > 0) std::memcpy(r->getData(), f.data, f.dataLength);
  return r;
}

void InfluxReceiver::onMessage(const uint8_t* data, uint32_t length, uint32_t beganMs) {
  // The graph is asked outside the filter lock: its state lock comes first
  // elsewhere (Run and Stop take the filter lock under it).
  if (takeMessage(data, length, beganMs)) requestReconnect();
}

// Returns true only when a candidate type has just settled with the received-type switch on,
// because only then does the offered type change and the pin need reconnecting. Otherwise the
// message either settles at once, grows the startup list, or is queued for delivery.
bool InfluxReceiver::takeMessage(const uint8_t* data, uint32_t length, uint32_t beganMs) {
  MediaSampleMessage::Fields f;
  Guard hold(_lock);
  // Stamped before parsing, so even rejected traffic keeps onQuiet from discarding the replay.
  _lastMessageMs = clockMs();
  if (!MediaSampleMessage::parse(data, length, &f) || !takes(viewOf(f))) {
    _rejected.fetch_add(1);  // dropped whole: no state changes
    return false;
  }
  // m borrows f's format block and is valid only within this call.
  const AM_MEDIA_TYPE m = viewOf(f);
  const bool connected = isOutputConnected();
  bool settled, pinsOwn = false;
  {
    Guard types(_typeLock);
    settled = OwnedMediaType::equal(m, _settled.get());
    // The type the pin is connected with, or with the received-type switch
    // off the one type it offers, needs no settling: no reconnection waits
    // for it.
    if (!settled)
      pinsOwn = connected ? OwnedMediaType::equal(m, _output.get())
                          : !_connectReceived.load() && OwnedMediaType::equal(m, _preset.getMediaType());
  }
  // A stream settles only on uncompressed pictures that come whole: a type
  // announcing a larger picture than its samples hold would make a desk size
  // its window, and allocate, for a picture that never comes.
  if (!settled && f.dataLength < platform::media::uncompressedPictureBytes(m)) {
    _rejected.fetch_add(1);
    return false;
  }
  // After onRun both sequences are kNoSequence, so the first message is never a gap. For example,
  // 7 followed by 9 is a gap, while 7 followed by 8 is not.
  _previous = _current;
  _current = f.sequence;
  const bool gap = _previous != kNoSequence && _previous + 1 != _current;
  {
    Guard user(_userLock);
    // The whole buffer is zeroed so that bytes of a longer earlier message do not remain behind a
    // shorter one.
    std::memset(_userData, 0, sizeof _userData);
    if (f.userDataLength > 0) std::memcpy(_userData, f.userData, f.userDataLength);
    _userDataLength = f.userDataLength;
  }
  if (pinsOwn) {
    settleAtOnce(m);
  } else if (!settled) {
    // A new type, or an empty candidate, restarts the count: the older startup records are dropped
    // and the span is timed from when this message began arriving.
    if (!OwnedMediaType::equal(m, _candidate.get()) || _candidate.isEmpty()) {
      _candidate.assign(m);
      dropAll(_startup);
      _startupSeen = 0;
      _candidateSince = beganMs;
    }
    // Of large pictures only the newest is kept (and replayed): six of them
    // are too much to hold for a type that may never settle.
    if (f.dataLength >= zePageBuffer::kLarge) dropAll(_startup);
    ReceivedSample* r = makeRecord(f, m, gap);
    if (r == nullptr) return false;
    _startup.add(r);  // the owner reference travels with the list
    // The type settles on the (kSettleCount + 1)th message of the same type, or on any message
    // arriving kSettleSpanMs or more after the candidate began. Until then each message only adds
    // a startup record.
    if (++_startupSeen <= kSettleCount && clockMs() - _candidateSince < kSettleSpanMs) return false;
    _startupSeen = 0;
    {
      Guard types(_typeLock);
      _settled = _candidate;
    }
    {
      Guard replay(_replayLock);
      // The previous replay records' references are given up here, because the startup records
      // take their place.
      for (uint32_t i = 0; i < _replay.count(); ++i) _replay.get(i)->release();
      _replay.assign(_startup);
      for (uint32_t i = 0; i < _replay.count(); ++i) {
        ReceivedSample* s = _replay.get(i);
        // Replayed samples lose their stream and media times, so copyRecord sends them unstamped
        // in stream mode. Their absolute time stays, so absolute mode still stamps them.
        s->setStartTime(nullptr);
        s->setStopTime(nullptr);
        s->setMediaStart(nullptr);
        s->setMediaStop(nullptr);
      }
    }
    _candidate.clear();
    _startup.clear();  // owner references now held by the replay list
    // With the switch off, the pin offers the preset type, so a newly settled type needs no
    // reconnection.
    return _connectReceived.load();
  }
  _candidate.clear();
  // With no connection there is no type to compare against: the state reads as matched and the
  // sample is discarded.
  if (!connected) {
    _matched.store(true);
    return false;
  }
  bool matched;
  {
    Guard types(_typeLock);
    matched = OwnedMediaType::equal(m, _output.get());
  }
  _matched.store(matched);
  if (!matched) return false;
  ReceivedSample* r = makeRecord(f, m, gap);
  if (r == nullptr) return false;
  {
    Guard queue(_queueLock);
    // The queue holds at most kQueueLimit records. When it is full, the oldest is dropped and
    // counted as an overflow, so the newest always gets in.
    if (_queue.count() >= kQueueLimit) {
      _queue.take(0)->release();
      _overflow.fetch_add(1);
    }
    _queue.add(r);
  }
  // Notified after the queue lock is released, so the woken deliver does not block on it again.
  _queueChanged.notify_one();
  return false;
}

// Used when the message's type is the one the pin already uses or offers. It settles at once,
// drops any candidate and startup records, and requests no reconnection.
void InfluxReceiver::settleAtOnce(const AM_MEDIA_TYPE& m) {
  {
    Guard types(_typeLock);
    _settled.assign(m);
  }
  _candidate.clear();
  dropAll(_startup);
  _startupSeen = 0;
  // What settled another type would be of no use to the pin.
  Guard replay(_replayLock);
  dropAll(_replay);
}

// Chooses the settled type when the received-type switch is on, and the preset type otherwise. A
// null major type means nothing is known yet, giving E_UNEXPECTED. The chosen type is stored as
// _output, which takeMessage and deliver compare against, and it is copied to out when out is
// given.
HRESULT InfluxReceiver::offeredType(OwnedMediaType* out) {
  Guard types(_typeLock);
  const AM_MEDIA_TYPE& t = _connectReceived.load() ? _settled.get() : _preset.getMediaType();
  if (t.majortype == GUID_NULL) return E_UNEXPECTED;
  if (!_output.assign(t)) return E_OUTOFMEMORY;
  if (out != nullptr && !out->assign(t)) return E_OUTOFMEMORY;
  return S_OK;
}

// Uses the same choice as offeredType, and answers S_FALSE rather than an error when nothing is
// known or the types differ.
HRESULT InfluxReceiver::checkType(const AM_MEDIA_TYPE& mt) {
  Guard types(_typeLock);
  const AM_MEDIA_TYPE& t = _connectReceived.load() ? _settled.get() : _preset.getMediaType();
  if (t.majortype == GUID_NULL) return S_FALSE;
  return OwnedMediaType::equal(mt, t) ? S_OK : S_FALSE;
}

// For example, a fixed-size type with lSampleSize 614400 gets 614400, while variable or zero-sized
// types get kVariableBufferSize.
ULONG InfluxReceiver::bufferSizeFor(const AM_MEDIA_TYPE& mt) {
  return mt.bFixedSizeSamples != FALSE && mt.lSampleSize > 0 ? mt.lSampleSize : kVariableBufferSize;
}

// Arms the replay from its first record. deliver serves it before the queue.
void InfluxReceiver::onConnected() {
  Guard replay(_replayLock);
  _replayOn = true;
  _replayIndex = 0;
}

// Samples queued before streaming starts are discarded so that stale pictures are not delivered.
void InfluxReceiver::onStreamStart() {
  Guard queue(_queueLock);
  dropAll(_queue);
}

// Any failure, including a buffer smaller than the sample, counts as a rejection and returns
// false, leaving the caller to skip the buffer.
bool InfluxReceiver::copyRecord(const ReceivedSample& r, IMediaSample* buffer) {
  const uint32_t length = r.getDataLength();
  BYTE* out = nullptr;
  // A sample larger than the buffer is dropped, never cut and delivered as whole.
  if (length > static_cast<uint32_t>(std::max<LONG>(buffer->GetSize(), 0)) ||
      FAILED(buffer->SetActualDataLength(static_cast<LONG>(length))) || FAILED(buffer->GetPointer(&out)) ||
      (length > 0 && out == nullptr)) {
    _rejected.fetch_add(1);
    return false;
  }
  if (length > 0) std::memcpy(out, r.getData(), length);
  buffer->SetSyncPoint(r.getSyncPoint() ? TRUE : FALSE);
  buffer->SetDiscontinuity(r.getDiscontinuity() ? TRUE : FALSE);
  buffer->SetPreroll(r.getPreroll() ? TRUE : FALSE);
  if (r.getMediaStart() != nullptr) {
    LONGLONG start = *r.getMediaStart();
    // A missing media stop repeats the start, so SetMediaTime always gets a pair.
    LONGLONG stop = r.getMediaStop() != nullptr ? *r.getMediaStop() : start;
    buffer->SetMediaTime(&start, &stop);
  } else {
    buffer->SetMediaTime(nullptr, nullptr);
  }
  switch (_timeStampMode.load()) {
    case timeStampStream:
      if (r.getStartTime() != nullptr) {
        REFERENCE_TIME start = *r.getStartTime();
        // In stream mode a missing stop passes a null stop pointer, and the placeholder 0 is never
        // used.
        REFERENCE_TIME stop = r.getStopTime() != nullptr ? *r.getStopTime() : 0;
        buffer->SetTime(&start, r.getStopTime() != nullptr ? &stop : nullptr);
      } else {
        buffer->SetTime(nullptr, nullptr);
      }
      break;
    case timeStampAbsolute: {
      REFERENCE_TIME start = r.getAbsoluteTime();
      buffer->SetTime(&start, nullptr);
      break;
    }
    default:
      buffer->SetTime(nullptr, nullptr);
      break;
  }
  return true;
}

// Each call hands out one sample. While the replay is armed, it takes the next replay record, and
// a record whose type no longer equals _output is skipped with S_FALSE. After the replay ends, it
// takes the oldest queued record, waiting for one if needed.
HRESULT InfluxReceiver::deliver(IMediaSample* buffer) {
  {
    Guard replay(_replayLock);
    if (_replayOn) {
      if (_replayIndex >= _replay.count()) {
        _replayOn = false;
        // Replayed once, at the first connection after the type settled: a
        // later one (a rebuild of the graph) would show old samples again,
        // and large pictures would hold their memory for good.
        dropAll(_replay);
        return S_FALSE;
      }
      ReceivedSample* r = _replay.get(_replayIndex++);
      bool same;
      {
        Guard types(_typeLock);
        same = OwnedMediaType::equal(r->getMediaType(), _output.get());
      }
      return same && copyRecord(*r, buffer) ? S_OK : S_FALSE;
    }
  }
  ReceivedSample* r = nullptr;
  {
    std::unique_lock<std::mutex> queue(_queueLock);
    // onStop clears _running and calls notify_all, so the predicate ends this wait early when the
    // graph stops.
    if (_running.load()) {
      // Waits for a sample at most 1000 ms, and no longer than the graph runs.
      _queueChanged.wait_for(queue, std::chrono::milliseconds(kStreamingSpanMs),
                             [this] { return _queue.count() > 0 || !_running.load(); });
    } else if (_queue.count() == 0) {
      _queueChanged.wait_for(queue, std::chrono::milliseconds(1));  // paused: ask again shortly, do not spin
    }
    r = _queue.take(0);
  }
  // Nothing arrived in time, so the stream is reported as not streaming until a sample is
  // delivered again.
  if (r == nullptr) {
    _streaming.store(false);
    return S_FALSE;
  }
  _streaming.store(true);
  // getAbsoluteTime reports the sender clock of the last delivered sample.
  _lastClock.store(r->getAbsoluteTime());
  const bool copied = copyRecord(*r, buffer);
  r->release();
  return copied ? S_OK : S_FALSE;
}

void InfluxReceiver::resetStatistics() {
  _receiver.resetStatistics();
  _overflow.store(0);
  _rejected.store(0);
}

// Resetting the sequences keeps a stop and restart from marking the first new sample as a gap.
void InfluxReceiver::onRun() {
  Guard hold(_lock);
  _running.store(true);
  _streaming.store(false);
  _current = _previous = kNoSequence;
  _lastClock.store(0);
  resetStatistics();
}

void InfluxReceiver::onStop() {
  {
    Guard hold(_lock);
    _running.store(false);
    _streaming.store(false);
    resetStatistics();
  }
  // notify_all is called outside _lock and wakes any deliver waiting on the queue, so it returns
  // S_FALSE without waiting out its span.
  _queueChanged.notify_all();
}

// Holding _netLock around close, change and open keeps other socket setters from interleaving. The
// socket reopens only if it was open, and statistics restart because they described the old
// endpoint.
template <class Change>
void InfluxReceiver::reopen(Change change) {
  Guard net(_netLock);
  const bool wasOpen = _receiver.isOpen();
  _receiver.close();  // outside _lock: the callback may be waiting for it
  change();
  if (wasOpen) _receiver.open();
  resetStatistics();
}

// Saved settings

uint32_t InfluxReceiver::bodySize() {
  // Counted in the order saveBody writes: flag 1, mode 4, four floats 16, address length 4,
  // terminator 1, port 2, TTL 4, rejection count 4, seven preset codes 28, 72 in the place of the
  // encoded media type, and format length 4. The variable address, rejection and format bytes are
  // added below.
  uint32_t size = 1 + 4 + 16 + 4 + 1 + 2 + 4 + 4 + 28 + 72 + 4;
  size += std::min<uint32_t>(static_cast<uint32_t>(std::strlen(addressText(_receiver.getAddress()))), kMaxAddressLength);
  const uint32_t n = std::min(_receiver.getNumRejectionAddress(), kMaxRejections);
  for (uint32_t i = 0; i < n; ++i)
    size += 4 + std::min<uint32_t>(static_cast<uint32_t>(std::strlen(addressText(_receiver.getRejectionAddress(i)))),
                                   kMaxAddressLength);
  Guard types(_typeLock);
  return size + _settled.get().cbFormat;
}

// Each group is read under its own lock, so the body is not one snapshot taken at a single moment.
// The address is written with a zero byte after it, while rejection addresses are written without
// one.
HRESULT InfluxReceiver::saveBody(IStream* stream) {
  float x, y, w, h;
  getVideoPosition(&x, &y);
  getVideoSize(&w, &h);
  platform::com::FieldStream out(stream);
  out.put(_connectReceived.load()).put(int32_t(_timeStampMode.load())).put(x).put(y).put(w).put(h);
  {
    Guard net(_netLock);
    const zeString address = _receiver.getAddress();
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(std::strlen(addressText(address))), kMaxAddressLength);
    out.put(n).putBytes(addressText(address), n).put(uint8_t{0});
    out.put(uint16_t(_receiver.getPort())).put(uint32_t(_receiver.getTimeToLive()));
    const uint32_t count = std::min(_receiver.getNumRejectionAddress(), kMaxRejections);
    out.put(count);
    for (uint32_t i = 0; i < count; ++i) {
      const zeString a = _receiver.getRejectionAddress(i);
      const uint32_t k = std::min<uint32_t>(static_cast<uint32_t>(std::strlen(addressText(a))), kMaxAddressLength);
      out.put(k).putBytes(addressText(a), k);
    }
  }
  {
    Guard hold(_lock);
    out.put(int32_t(_preset.getType())).put(int32_t(_preset.getVideoFormat())).put(int32_t(_preset.getVideoResolution()));
    out.put(int32_t(_preset.getAudioFormat())).put(int32_t(_preset.getAudioBitCount())).put(int32_t(_preset.getAudioFrequency()));
    out.put(int32_t(_preset.getAudioStereo()));
  }
  Guard types(_typeLock);
  const AM_MEDIA_TYPE& settled = _settled.get();
  // A type without a format block is saved with format length 0.
  const uint32_t f = settled.pbFormat != nullptr ? settled.cbFormat : 0;
  uint8_t type[MediaSampleMessage::kMediaTypeSize];
  MediaSampleMessage::encodeMediaType(settled, f, type);
  out.putBytes(type, sizeof type).put(f).putBytes(settled.pbFormat, f);
  return out.result();
}

// Reads the whole body first: a load that fails changes nothing and leaves the
// receiver as it was.
HRESULT InfluxReceiver::loadBody(IStream* stream) {
  bool connectReceived = true;
  int32_t mode = 0;
  float x = 0, y = 0, w = 1, h = 1;
  uint32_t addressLength = 0;
  char address[kMaxAddressLength + 1] = {};
  uint16_t port = 0;
  uint32_t ttl = 0;
  uint32_t count = 0;
  std::vector<std::string> rejections;
  int32_t codes[7] = {};
  uint8_t type[MediaSampleMessage::kMediaTypeSize] = {};
  uint32_t formatLength = 0;
  std::vector<uint8_t> format;

  platform::com::FieldStream in(stream);
  in.get(&connectReceived).get(&mode).get(&x).get(&y).get(&w).get(&h);
  // Reads the terminator byte that saveBody wrote after the address, then terminates explicitly in
  // case it was not zero.
  in.getLength(&addressLength, kMaxAddressLength).getBytes(address, addressLength + 1);
  if (SUCCEEDED(in.result())) address[addressLength] = '\0';
  in.get(&port).get(&ttl).getLength(&count, kMaxRejections);
  for (uint32_t i = 0; i < count && SUCCEEDED(in.result()); ++i) {
    uint32_t k = 0;
    char a[kMaxAddressLength + 1] = {};
    in.getLength(&k, kMaxAddressLength).getBytes(a, k);
    if (FAILED(in.result())) break;  // k may be the refused length
    rejections.emplace_back(a, k);
  }
  // The seven preset codes are read in the order saveBody writes them: type, video format,
  // resolution, audio format, bit count, frequency, stereo.
  for (int32_t& c : codes) in.get(&c);
  in.getBytes(type, sizeof type).getLength(&formatLength, MediaSampleMessage::kMaxFormatLength);
  if (SUCCEEDED(in.result())) {
    format.resize(formatLength);
    in.getBytes(format.data(), formatLength);
  }
  if (FAILED(in.result())) return in.result();
  AM_MEDIA_TYPE settled{};
  MediaSampleMessage::decodeMediaType(type, &settled);
  settled.cbFormat = formatLength;
  // The type borrows the vector's bytes only for the check below. The stored copy is made by
  // assign.
  settled.pbFormat = format.data();
  // The loaded type must fit the message length of the loaded preset type. If not, nothing has
  // been changed yet and the load fails.
  if (!takes(settled, maximumMessageLengthFor(codes[0]))) return E_FAIL;

  _connectReceived.store(connectReceived);
  _timeStampMode.store(mode);
  setVideoPosition(x, y);
  setVideoSize(w, h);
  reopen([&] {
    _receiver.setAddress(zeString(address));
    _receiver.setPort(port);
    _receiver.setTimeToLive(ttl);
    _receiver.removeAllRejectionAddress();
    for (const std::string& a : rejections) _receiver.addRejectionAddress(zeString(a.c_str()));
  });
  // _lock comes before _typeLock, as in setPresetCode, and the preset and settled type change
  // together, so takeMessage never sees one without the other.
  Guard hold(_lock);
  Guard types(_typeLock);
  _preset.setType(codes[0]);
  _preset.setVideoFormat(codes[1]);
  _preset.setVideoResolution(codes[2]);
  _preset.setAudioFormat(codes[3]);
  _preset.setAudioBitCount(codes[4]);
  _preset.setAudioFrequency(codes[5]);
  _preset.setAudioStereo(codes[6]);
  _settled.assign(settled, format.data(), formatLength);
  fitMessageLength();
  return S_OK;
}

// IvzInflux

HRESULT InfluxReceiver::isSocketOpen(bool* open) {
  VZ_OUT(open);
  *open = _receiver.isOpen();
  return S_OK;
}

HRESULT InfluxReceiver::isStreaming(bool* v) {
  VZ_OUT(v);
  // A sample delivered lately, or while running the stream's datagrams
  // arriving: a picture paced out over many seconds streams while it comes.
  *v = _streaming.load() || (_running.load() && _receiver.flowedWithin(kStreamingSpanMs));
  return S_OK;
}

HRESULT InfluxReceiver::isMediaTypeMatched(bool* v) {
  VZ_OUT(v);
  *v = _matched.load();
  return S_OK;
}

HRESULT InfluxReceiver::getAbsoluteTime(LONGLONG* v) {
  VZ_OUT(v);
  *v = _lastClock.load();
  return S_OK;
}

HRESULT InfluxReceiver::getReceiveRate(unsigned* v) {
  VZ_OUT(v);
  *v = _receiver.getReceiveRate();
  return S_OK;
}

HRESULT InfluxReceiver::getFrameRate(unsigned* v) {
  VZ_OUT(v);
  *v = _receiver.getMessageRate();
  return S_OK;
}

HRESULT InfluxReceiver::getPacketSize(unsigned* v) {
  VZ_OUT(v);
  *v = _receiver.getPacketSize();
  return S_OK;
}

HRESULT InfluxReceiver::getNumReceivedPackets(unsigned* v) {
  VZ_OUT(v);
  *v = _receiver.getNumReceivedPackets();
  return S_OK;
}

HRESULT InfluxReceiver::getNumReceivedFrames(unsigned* v) {
  VZ_OUT(v);
  // Received minus dropped, floored at zero: 100 received with 3 overflows and 5 rejections gives
  // 92, while 4 received against 6 dropped gives 0.
  const uint64_t received = _receiver.getNumReceivedMessages();
  const uint64_t dropped = uint64_t{_overflow.load()} + _rejected.load();
  *v = static_cast<unsigned>(received > dropped ? received - dropped : 0);  // never wraps
  return S_OK;
}

HRESULT InfluxReceiver::getNumDropPackets(unsigned* v) {
  VZ_OUT(v);
  *v = _receiver.getNumLostPackets();
  return S_OK;
}

// Every message sent and not delivered: given up incomplete, never begun (its
// header lost), or dropped here; an int's largest at most, as each count is.
HRESULT InfluxReceiver::getNumDropFrames(unsigned* v) {
  VZ_OUT(v);
  const uint64_t dropped = uint64_t{_receiver.getNumLostMessages()} + _receiver.getNumMissedMessages() +
                           _overflow.load() + _rejected.load();
  *v = static_cast<unsigned>(std::min<uint64_t>(dropped, INT_MAX));
  return S_OK;
}

HRESULT InfluxReceiver::getNumOverflowFrames(unsigned* v) {
  VZ_OUT(v);
  *v = _overflow.load();
  return S_OK;
}

// With data null, only the length is returned, so a caller can size its buffer first. A given
// buffer must hold that many bytes.
HRESULT InfluxReceiver::getUserData(BYTE* data, unsigned* length) {
  VZ_OUT(length);
  Guard user(_userLock);
  if (data != nullptr) std::memcpy(data, _userData, _userDataLength);
  *length = _userDataLength;
  return S_OK;
}

// The caller's buffer is taken to hold 1024 characters, and the text is truncated and terminated
// to fit.
HRESULT InfluxReceiver::getMediaTypeString(char* text) {
  VZ_OUT(text);
  std::string s;
  {
    Guard types(_typeLock);
    s = mediaTypeText(_settled.get(), 1024);
  }
  copyText(text, s.c_str(), 1024);
  return S_OK;
}

HRESULT InfluxReceiver::getSenderAddress(char* address) {
  if (address == nullptr) return S_OK;
  copyText(address, addressText(_receiver.getSenderAddress()), 1024);
  return S_OK;
}

HRESULT InfluxReceiver::getAddress(char* address) {
  if (address == nullptr) return S_OK;
  Guard net(_netLock);
  const zeString a = _receiver.getAddress();
  // An empty address is shown as "-".
  copyText(address, addressText(a)[0] == '\0' ? "-" : addressText(a), 1024);
  return S_OK;
}

// Null, empty or overlong addresses are ignored with S_OK. An unchanged address skips reopen,
// which would close the socket and reset the statistics.
HRESULT InfluxReceiver::setAddress(const char* address) {
  if (address == nullptr || address[0] == '\0' || std::strlen(address) > kMaxAddressLength) return S_OK;
  {
    Guard net(_netLock);
    if (std::strcmp(addressText(_receiver.getAddress()), address) == 0) return S_OK;
  }
  reopen([&] { _receiver.setAddress(zeString(address)); });
  return S_OK;
}

HRESULT InfluxReceiver::getPort(unsigned short* v) {
  VZ_OUT(v);
  *v = _receiver.getPort();
  return S_OK;
}

// An unchanged port skips the reopen and the statistics reset.
HRESULT InfluxReceiver::setPort(unsigned short port) {
  {
    Guard net(_netLock);
    if (_receiver.getPort() == port) return S_OK;
  }
  reopen([&] { _receiver.setPort(port); });
  return S_OK;
}

HRESULT InfluxReceiver::getTimeToLive(ULONG* v) {
  VZ_OUT(v);
  *v = _receiver.getTimeToLive();
  return S_OK;
}

// An unchanged TTL skips the reopen and the statistics reset.
HRESULT InfluxReceiver::setTimeToLive(ULONG ttl) {
  {
    Guard net(_netLock);
    if (_receiver.getTimeToLive() == ttl) return S_OK;
  }
  reopen([&] { _receiver.setTimeToLive(ttl); });
  return S_OK;
}

HRESULT InfluxReceiver::getNumRejectionAddress(unsigned* v) {
  VZ_OUT(v);
  *v = _receiver.getNumRejectionAddress();
  return S_OK;
}

// An index out of range writes nothing and still succeeds.
HRESULT InfluxReceiver::getRejectionAddress(unsigned i, char* address) {
  if (address == nullptr || i >= _receiver.getNumRejectionAddress()) return S_OK;
  copyText(address, addressText(_receiver.getRejectionAddress(i)), 1024);
  return S_OK;
}

HRESULT InfluxReceiver::addRejectionAddress(const char* address) {
  if (address == nullptr || address[0] == '\0' || std::strlen(address) > kMaxAddressLength) return S_OK;
  Guard hold(_lock);
  _receiver.addRejectionAddress(zeString(address));
  return S_OK;
}

HRESULT InfluxReceiver::removeRejectionAddress(unsigned i) {
  Guard hold(_lock);
  if (i < _receiver.getNumRejectionAddress()) _receiver.removeRejectionAddress(i);
  return S_OK;
}

HRESULT InfluxReceiver::removeAllRejectionAddress() {
  Guard hold(_lock);
  _receiver.removeAllRejectionAddress();
  return S_OK;
}

// The preset is changed under _lock and _typeLock because takeMessage compares received types with
// it. The message length limit then follows the new preset type.
template <class Set>
void InfluxReceiver::setPresetCode(Set set) {
  Guard hold(_lock);
  {
    Guard types(_typeLock);
    set(_preset);
  }
  fitMessageLength();
}

// Callers hold _lock, so the limit always matches the preset type in place.
void InfluxReceiver::fitMessageLength() {
  _receiver.setMaximumMessageLength(maximumMessageLengthFor(_preset.getType()));
}

VZ_PRESETS(InfluxReceiver, _preset)

HRESULT InfluxReceiver::getEnableConnectReceiveMediaType(bool* v) {
  VZ_OUT(v);
  *v = _connectReceived.load();
  return S_OK;
}

// Taken under _lock so that a change never falls between the two reads of the switch within one
// takeMessage.
HRESULT InfluxReceiver::setEnableConnectReceiveMediaType(bool on) {
  Guard hold(_lock);
  _connectReceived.store(on);
  return S_OK;
}

HRESULT InfluxReceiver::getTimeStampMode(int* v) {
  VZ_OUT(v);
  *v = _timeStampMode.load();
  return S_OK;
}

HRESULT InfluxReceiver::setTimeStampMode(int mode) {
  Guard hold(_lock);
  _timeStampMode.store(mode);
  return S_OK;
}

// The video position and size are read and written under _videoLock, and saveBody stores them with
// the settings.
HRESULT InfluxReceiver::getVideoPosition(float* x, float* y) {
  VZ_OUT(x);
  VZ_OUT(y);
  Guard video(_videoLock);
  *x = _videoX;
  *y = _videoY;
  return S_OK;
}

HRESULT InfluxReceiver::setVideoPosition(float x, float y) {
  Guard video(_videoLock);
  _videoX = x;
  _videoY = y;
  return S_OK;
}

HRESULT InfluxReceiver::getVideoSize(float* w, float* h) {
  VZ_OUT(w);
  VZ_OUT(h);
  Guard video(_videoLock);
  *w = _videoWidth;
  *h = _videoHeight;
  return S_OK;
}

HRESULT InfluxReceiver::setVideoSize(float w, float h) {
  Guard video(_videoLock);
  _videoWidth = w;
  _videoHeight = h;
  return S_OK;
}
