// OutfluxSender: everything of the multicast sender filter that is not the
// renderer base: the message sender and its settings, the accepted preset,
// the input type, the user data, the render step and the saved settings.
// COutfluxFilter derives from it and answers IUnknown.
//
// Threads: render runs on the upstream streaming thread; the interface methods
// on callers' threads; the send queue's thread sends. Lock: _lock (the filter
// lock) guards the message sender's settings, the render step, the sequence
// counter, the user data, the input type and the saved settings; the preset,
// the transmission switch and the plain getters take none (the switch is
// atomic, the preset is changed by one caller at a time and read at
// connection). Render hands each message to the send queue and returns; it
// waits for a free slot without the lock. No setter waits for a message being
// paced out: the rate applies to it at once, the transmission count and the
// packet size from the next message on, and a new group, port or time to live
// (which reopen the sender) cut it short: receivers lose it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "filter_interfaces.h"
#include "IvzOutflux.h"
#include "MediaSampleMessage.h"
#include "MediaTypePreset.h"
#include "owned_media_type.h"
#include "stream.h"
#include "zemessagesender.h"
#include "zesendqueue.h"
#include "zesystemtime.h"

class OutfluxSender : public IvzOutflux {
 public:
  static constexpr DWORD kVersion = 1;
  // Body of the saved settings: 1 + 4 + 64 + 7 x 4 + 4 + 1024 + 2 + 6 x 4.
  static constexpr int kBodyMax = 1151;
  static constexpr uint32_t kMaxAddressLength = 1023;
  // The sample size an audio type is sent with at least, so that receivers
  // size their buffers for whole audio buffers.
  static constexpr ULONG kMinAudioSampleSize = 100000;

  OutfluxSender();
  OutfluxSender(const OutfluxSender&) = delete;
  OutfluxSender& operator=(const OutfluxSender&) = delete;
  virtual ~OutfluxSender();

  // The input pin's type check: S_OK accepts, S_FALSE refuses.
  HRESULT checkInputType(const AM_MEDIA_TYPE& mt);
  // The type set on the input pin at connection; null when disconnected.
  void setInputType(const AM_MEDIA_TYPE* mt);
  // Sends one sample (when open and switched on); always S_OK.
  HRESULT render(IMediaSample* sample);
  // After the graph ran / stopped.
  void onRun();
  void onStop();

  // Returns once every sample rendered so far has left (the wire is quiet).
  void waitUntilSent() { _queue.flush(); }
  // For a stop: cuts the sample being sent short, drops those waiting, and
  // sends no sample rendered before resumeSending (a render that waited for
  // the queue would else take a slot again and hold the stop up as long).
  void haltSending();
  void resumeSending() { _halted.store(false); }

  // Samples that waited for a free slot of the send queue, and for how long in
  // all (microseconds), since the last statistics reset.
  unsigned getNumSendWaits() const { return _queue.getNumWaits(); }
  uint64_t getSendWaitMicroseconds() const { return _queue.getWaitMicroseconds(); }
  // Bytes held for the copies of the last sample (its message and its
  // packets); once every sample rendered has left.
  size_t getHeldMessageBytes() const { return _queue.getHeldBytes() + _sender.getPacketBytes(); }

  HRESULT saveBody(IStream* stream);
  HRESULT loadBody(IStream* stream);

  // IvzOutflux
  HRESULT isSocketOpen(bool* open) override;
  HRESULT getAbsoluteTime(LONGLONG* time) override;
  HRESULT getTransmissionRate(unsigned* bitsPerSecond) override;
  HRESULT getFrameRate(unsigned* perSecond) override;
  HRESULT getNumSentPackets(unsigned* n) override;
  HRESULT getNumSentFrames(unsigned* n) override;
  HRESULT getMediaType(int* kind) override;
  HRESULT setMediaType(int kind) override;
  HRESULT getInputMediaType(int* kind) override;
  HRESULT getVideoFormat(int* code) override;
  HRESULT setVideoFormat(int code) override;
  HRESULT getInputVideoFormat(int* code) override;
  HRESULT getVideoResolution(int* code) override;
  HRESULT setVideoResolution(int code) override;
  HRESULT getInputVideoResolution(int* code) override;
  HRESULT getAudioFormat(int* code) override;
  HRESULT setAudioFormat(int code) override;
  HRESULT getInputAudioFormat(int* code) override;
  HRESULT getAudioFrequency(int* code) override;
  HRESULT setAudioFrequency(int code) override;
  HRESULT getInputAudioFrequency(int* code) override;
  HRESULT getAudioStereo(int* code) override;
  HRESULT setAudioStereo(int code) override;
  HRESULT getInputAudioStereo(int* code) override;
  HRESULT getAudioBitCount(int* code) override;
  HRESULT setAudioBitCount(int code) override;
  HRESULT getInputAudioBitCount(int* code) override;
  HRESULT getAddress(char* address) override;
  HRESULT setAddress(const char* address) override;
  HRESULT getPort(unsigned short* port) override;
  HRESULT setPort(unsigned short port) override;
  HRESULT getTimeToLive(ULONG* ttl) override;
  HRESULT setTimeToLive(ULONG ttl) override;
  HRESULT getEnableTransmission(bool* on) override;
  HRESULT setEnableTransmission(bool on) override;
  HRESULT getTransmissionCount(unsigned* n) override;
  HRESULT setTransmissionCount(unsigned n) override;
  HRESULT getMaximumTransmissionRate(unsigned* bitsPerSecond) override;
  HRESULT setMaximumTransmissionRate(unsigned bitsPerSecond) override;
  HRESULT getSystemBufferSize(unsigned* size) override;
  HRESULT setSystemBufferSize(unsigned size) override;
  HRESULT getClockMinimumInterval(float* seconds) override;
  HRESULT setClockMinimumInterval(float seconds) override;
  HRESULT measureClockMinimumInterval() override;
  HRESULT getMaximumPacketSize(unsigned* size) override;
  HRESULT setMaximumPacketSize(unsigned size) override;
  HRESULT getUserData(BYTE* data, unsigned* length) override;
  HRESULT setUserData(const BYTE* data, unsigned length) override;
  // A render waiting for the queue goes on at once; what it posted is cut too.
  HRESULT cancelSending() override;

 private:
  // One code of the connected input type, or `unknown` when not connected.
  template <class Get>
  HRESULT inputCode(int* out, int unknown, Get get);
  // Changes a code of the accepted type.
  template <class Set>
  void setPresetCode(Set set) {
    set(_accepted);
  }
  // Whether render sends now.
  bool sending() const;
  // The message sender once the queue has sent everything (under _lock).
  zeMessageSender& idleSender();
  // The message sender once the message being paced out is cut short and those
  // waiting are dropped (under _lock): ready to be reopened.
  zeMessageSender& quietSender();

  std::recursive_mutex _lock;
  zeMessageSender _sender{MediaSampleMessage::kStreamId};
  // One message in hand: render returns while it is paced out, and the next
  // sample waits only when it comes before that message has left, so a sample
  // reaches the wire no later than when render sent it itself. Destroyed before
  // the sender, which the destructor closes first.
  zeSendQueue _queue{_sender, 1};
  zeSystemTime _clock;        // render step (under _lock)
  zeSystemTime _getterClock;  // getAbsoluteTime
  std::mutex _getterClockLock;
  uint32_t _sequence = 0;
  std::atomic<bool> _enable{true};
  std::atomic<bool> _halted{false};  // between haltSending and resumeSending
  uint32_t _userDataLength = 0;
  BYTE _userData[MediaSampleMessage::kMaxUserData] = {};
  MediaTypePreset _accepted;
  OwnedMediaType _inputType;
  bool _connected = false;
};
