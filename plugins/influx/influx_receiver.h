// InfluxReceiver: everything of the multicast receiver filter that is not the
// source-filter base: the message receiver and its callback, the settle rule
// for new media types, the start-up and replay lists, the delivery queue,
// the output type negotiation, the delivery step and the saved settings.
//
// A new type settles on its sixth sample in a row, or on a sample that ends
// two seconds of samples of it in a row, counted from the first datagram of
// the first (a picture paced out over many seconds settles on its first
// whole one); those samples are replayed once, at the pin's first connection
// after that. A sample of the pin's own type (the one it is connected with,
// or with the received-type switch off the one it offers) settles at once
// and is delivered live.
// CInfluxFilter derives from it, answers IUnknown and supplies the hooks.
//
// Threads: the receiver's thread (onMessage), the pin's streaming thread
// (deliver), graph threads (negotiation, run/stop), callers of IvzInflux.
// Locks, outermost first:
//   _netLock   receiver open/close and its address, port, time to live; taken
//              by the setters that reopen and by load. Never taken by the
//              callback, and _lock is never held while the receiver closes,
//              so a close cannot wait for a callback that waits for _lock.
//   _lock      the filter lock: the callback, the candidate type, the start-up
//              list, the sequence numbers, the preset setters, the rejection
//              list's changes.
//   _replayLock  the replay list; deliver takes _typeLock inside it.
//   _typeLock  the settled type, the output type and the preset's type (read
//              by negotiation, written by the callback and the setters).
//   _queueLock  the delivery queue (and its condition variable).
//   _userLock  the last user data.
//   _videoLock  the video position and size: a leaf, taken alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "filter_interfaces.h"
#include "IvzInflux.h"
#include "MediaSampleMessage.h"
#include "MediaTypePreset.h"
#include "owned_media_type.h"
#include "ReceivedSample.h"
#include "stream.h"
#include "zemessagereceiver.h"
#include "zethroughputmeter.h"

class InfluxReceiver : public IvzInflux {
 public:
  static constexpr DWORD kVersion = 1;
  static constexpr int kBodyMax = 33920;
  static constexpr uint32_t kMaxAddressLength = 1023;
  static constexpr uint32_t kMaxRejections = 256;
  static constexpr uint32_t kQueueLimit = 4;
  static constexpr uint32_t kSettleCount = 5;  // a type settles on the sample after this many
  static constexpr uint32_t kSettleSpanMs = 2000;  // or on one that ends a run of its samples this long
  static constexpr ULONG kVariableBufferSize = 0x200000;
  static constexpr uint32_t kNoSequence = 0xFFFFFFFF;
  // A running stream streams while a sample or a datagram came within this.
  static constexpr uint32_t kStreamingSpanMs = 1000;
  // A replay not delivered after the stream was quiet this long is dropped:
  // the pin it was for is not coming back soon, and would show old samples.
  static constexpr uint32_t kStaleReplayMs = 10000;
  // The longest message of a pointer stream: a whole pointer sample with the
  // most user data. A receiver set to the pointer kind takes no longer one,
  // so that a peer cannot make it hold a media-sized buffer.
  static constexpr uint32_t kMaxPointerMessageLength =
      MediaSampleMessage::kFixedSize + MediaSampleMessage::kMaxUserData + PointerRecord::kFullSampleMaxSize;

  InfluxReceiver();
  InfluxReceiver(const InfluxReceiver&) = delete;
  InfluxReceiver& operator=(const InfluxReceiver&) = delete;
  virtual ~InfluxReceiver();

  // One complete message (the receiver's thread), whose first datagram came
  // at `beganMs` (clockMs).
  void onMessage(const uint8_t* data, uint32_t length, uint32_t beganMs);
  void onMessage(const uint8_t* data, uint32_t length) { onMessage(data, length, clockMs()); }
  // The stream went quiet (the receiver's thread, every second of silence):
  // the records no list holds give their buffers back, and a replay still
  // waiting for its pin after kStaleReplayMs of silence is dropped.
  void onQuiet();

  // Negotiation: the one type the pin offers (E_UNEXPECTED while its major
  // type is GUID_NULL), recorded as the output type.
  HRESULT offeredType(OwnedMediaType* out);
  // S_OK when `mt` equals the type the pin offers.
  HRESULT checkType(const AM_MEDIA_TYPE& mt);
  // Buffer size for a connection of type `mt`.
  static ULONG bufferSizeFor(const AM_MEDIA_TYPE& mt);
  // A type from outside (a message, saved settings, with its format block)
  // may ask for no larger fixed sample than one message can carry, nor
  // announce a picture beyond the system's limit. (A variable-sized type's
  // buffer is the pin's own size, whatever the type says.)
  bool takes(const AM_MEDIA_TYPE& mt) const { return takes(mt, _receiver.getMaximumMessageLength()); }
  static bool takes(const AM_MEDIA_TYPE& mt, uint32_t maximumMessageLength) {
    return (mt.bFixedSizeSamples == FALSE || bufferSizeFor(mt) <= maximumMessageLength) &&
           platform::media::pictureWithinLimit(mt);
  }
  // The longest message a receiver of that preset kind takes: a pointer
  // message for the pointer kind, media-sized otherwise.
  static uint32_t maximumMessageLengthFor(int kind) {
    return kind == MediaTypePreset::typePointer ? kMaxPointerMessageLength : zeReassembler::kDefaultMaximumLength;
  }
  uint32_t getMaximumMessageLength() const { return _receiver.getMaximumMessageLength(); }
  // The pin connected: a replay not delivered yet goes first.
  void onConnected();
  // The streaming thread started: samples queued before are dropped.
  void onStreamStart();
  // The delivery step: S_OK with `buffer` filled, S_FALSE for nothing.
  HRESULT deliver(IMediaSample* buffer);
  void onRun();
  void onStop();
  // Closes the receiver for good: no callback runs after it returns. A
  // derived filter calls it first in its destructor, as the callback calls
  // the derived filter's hooks.
  void shutdown();

  HRESULT saveBody(IStream* stream);
  HRESULT loadBody(IStream* stream);
  // Bytes saveBody writes now.
  uint32_t bodySize();

  // Messages dropped as malformed (a type asking for too large a buffer
  // included) or too large for the pin's buffers.
  uint32_t getNumRejectedFrames() const { return _rejected.load(); }
  // Bytes the received samples' buffers hold (those of the lists, the queue
  // and the free records).
  size_t getHeldSampleBytes() const { return _pool.getHeldBytes(); }

  // IvzInflux
  HRESULT isSocketOpen(bool* open) override;
  HRESULT isStreaming(bool* streaming) override;
  HRESULT isMediaTypeMatched(bool* matched) override;
  HRESULT getAbsoluteTime(LONGLONG* time) override;
  HRESULT getReceiveRate(unsigned* bitsPerSecond) override;
  HRESULT getFrameRate(unsigned* perSecond) override;
  HRESULT getPacketSize(unsigned* size) override;
  HRESULT getNumReceivedPackets(unsigned* n) override;
  HRESULT getNumReceivedFrames(unsigned* n) override;
  HRESULT getNumDropPackets(unsigned* n) override;
  HRESULT getNumDropFrames(unsigned* n) override;
  HRESULT getNumOverflowFrames(unsigned* n) override;
  HRESULT getUserData(BYTE* data, unsigned* length) override;
  HRESULT getMediaTypeString(char* text) override;
  HRESULT getSenderAddress(char* address) override;
  HRESULT getAddress(char* address) override;
  HRESULT setAddress(const char* address) override;
  HRESULT getPort(unsigned short* port) override;
  HRESULT setPort(unsigned short port) override;
  HRESULT getTimeToLive(ULONG* ttl) override;
  HRESULT setTimeToLive(ULONG ttl) override;
  HRESULT getNumRejectionAddress(unsigned* n) override;
  HRESULT getRejectionAddress(unsigned i, char* address) override;
  HRESULT addRejectionAddress(const char* address) override;
  HRESULT removeRejectionAddress(unsigned i) override;
  HRESULT removeAllRejectionAddress() override;
  HRESULT getMediaType(int* kind) override;
  HRESULT setMediaType(int kind) override;
  HRESULT getVideoFormat(int* code) override;
  HRESULT setVideoFormat(int code) override;
  HRESULT getVideoResolution(int* code) override;
  HRESULT setVideoResolution(int code) override;
  HRESULT getAudioFormat(int* code) override;
  HRESULT setAudioFormat(int code) override;
  HRESULT getAudioFrequency(int* code) override;
  HRESULT setAudioFrequency(int code) override;
  HRESULT getAudioStereo(int* code) override;
  HRESULT setAudioStereo(int code) override;
  HRESULT getAudioBitCount(int* code) override;
  HRESULT setAudioBitCount(int code) override;
  HRESULT getEnableConnectReceiveMediaType(bool* on) override;
  HRESULT setEnableConnectReceiveMediaType(bool on) override;
  HRESULT getTimeStampMode(int* mode) override;
  HRESULT setTimeStampMode(int mode) override;
  HRESULT getVideoPosition(float* x, float* y) override;
  HRESULT setVideoPosition(float x, float y) override;
  HRESULT getVideoSize(float* width, float* height) override;
  HRESULT setVideoSize(float width, float height) override;

 protected:
  // Whether the output pin is connected (callback thread, under _lock).
  virtual bool isOutputConnected() { return false; }
  // A new type settled with the switch on: ask the graph to reconnect
  // (the receiver's thread, no lock of this class held).
  virtual void requestReconnect() {}
  // The settle rule's clock: zeThroughputMeter::now, as the message reader
  // stamps a message's first datagram.
  virtual uint32_t clockMs() const { return zeThroughputMeter::now(); }

 private:
  static void receiveProc(char* data, uint32_t length, void* self);
  static void quietProc(void* self);
  // The callback's work under the filter lock; true when a type settled and
  // the graph is to be asked to reconnect.
  bool takeMessage(const uint8_t* data, uint32_t length, uint32_t beganMs);
  // A sample of the pin's own type: its type is the settled one from now on,
  // without counting (under the filter lock).
  void settleAtOnce(const AM_MEDIA_TYPE& m);
  // Reads the times, flags and data of `f` into a record from the pool.
  ReceivedSample* makeRecord(const MediaSampleMessage::Fields& f, const AM_MEDIA_TYPE& type, bool gap);
  // Copies a record into an output buffer; false when it does not fit.
  bool copyRecord(const ReceivedSample& r, IMediaSample* buffer);
  // Receiver statistics and the counters subtracted from them start again.
  void resetStatistics();
  // Closes the receiver (without _lock), stores through `change`, reopens.
  template <class Change>
  void reopen(Change change);
  template <class Set>
  void setPresetCode(Set set);
  // Fits the longest message taken to the preset's kind (under _lock).
  void fitMessageLength();

  std::mutex _netLock;
  std::mutex _lock;
  std::mutex _typeLock;
  std::mutex _replayLock;
  std::mutex _queueLock;
  std::condition_variable _queueChanged;
  std::mutex _userLock;

  zeMessageReceiver _receiver{MediaSampleMessage::kStreamId};
  SamplePool _pool;
  SampleList _startup;  // _lock
  uint32_t _startupSeen = 0;  // _lock: samples of the candidate type in a row
  uint32_t _candidateSince = 0;  // _lock: when the first of them began to arrive
  uint32_t _lastMessageMs = 0;   // _lock: when the last message was taken (clockMs)
  SampleList _replay;   // _replayLock; emptied once replayed
  SampleList _queue;    // _queueLock
  bool _replayOn = false;     // streaming thread and onConnected
  uint32_t _replayIndex = 0;  // streaming thread

  MediaTypePreset _preset;    // codes: _lock; its type: _typeLock too
  OwnedMediaType _settled;    // _typeLock
  OwnedMediaType _output;     // _typeLock
  OwnedMediaType _candidate;  // _lock

  uint32_t _current = kNoSequence;   // _lock
  uint32_t _previous = kNoSequence;  // _lock

  std::atomic<bool> _running{false};
  std::atomic<bool> _streaming{false};
  std::atomic<bool> _matched{true};
  std::atomic<int64_t> _lastClock{0};
  std::atomic<uint32_t> _overflow{0};
  std::atomic<uint32_t> _rejected{0};
  std::atomic<bool> _connectReceived{true};
  std::atomic<int> _timeStampMode{timeStampNone};
  std::mutex _videoLock;
  float _videoX = 0, _videoY = 0, _videoWidth = 1, _videoHeight = 1;  // _videoLock

  uint32_t _userDataLength = 0;  // _userLock
  BYTE _userData[MediaSampleMessage::kMaxUserData] = {};
};
