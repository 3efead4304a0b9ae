// CSoundmergeFilter: the audio mixer. The main PCM stream passes in place
// from "Input" to "Output"; a second PCM stream of the same format, arriving
// on "AudioIn", is queued in a byte ring and added into the main buffers,
// one main buffer's length at a time.
//
// Threads: the main streaming thread (Transform), the second input's
// upstream thread (queueing), the graph's thread (state, connection) and
// callers of IvzSoundmerge.
// Locks: _lock guards the ring, held only for one ring operation; it is
// taken last. `_running`, `_lastMixTime` and `_mixHoldTime` are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "AudioRingBuffer.h"
#include "base_input_pin.h"
#include "IvzSoundmerge.h"
#include "persist_stream.h"
#include "property_page.h"
#include "trans_in_place_filter.h"

class CSoundmergeFilter;

// The second input: queues each sample's bytes, waiting while the ring is
// full and the filter runs.
class CSoundmergeInputPin : public CBaseInputPin {
 public:
  CSoundmergeInputPin(CSoundmergeFilter* filter, CCritSec* lock, HRESULT* phr);

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT Receive(IMediaSample* sample) override;
  // These touch only the pin's own flushing and segment state.
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT EndOfStream() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  std::u16string Id() const override { return u"AudioIn"; }

 private:
  CSoundmergeFilter* _mixer;
};

class CSoundmergeFilter : public CTransInPlaceFilter,
                          public IvzSoundmerge,
                          public CPersistStream,
                          public ISpecifyPropertyPages {
 public:
  // Ten seconds of 44.1 kHz 16-bit stereo audio.
  static constexpr uint32_t kDefaultBufferSize = 1764000;
  // The largest ring a saved setting may ask for.
  static constexpr uint32_t kMaxSavedBufferSize = 32u << 20;

  explicit CSoundmergeFilter(HRESULT* phr);
  ~CSoundmergeFilter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Pins: 0 "Input" (id "In"), 1 "Output" ("Out"), 2 "AudioIn" ("AudioIn").
  int GetPinCount() override { return 3; }
  CBasePin* GetPin(int n) override;

  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT Stop() override;

  HRESULT CheckInputType(const CMediaType* mt) override;
  using CTransInPlaceFilter::Transform;
  HRESULT Transform(IMediaSample* sample) override;

  // IvzSoundmerge
  HRESULT getBufferSize(uint32_t* bytes) override;
  HRESULT setBufferSize(uint32_t bytes) override;
  HRESULT isMixing(bool* mixing) override;

  HRESULT GetClassID(CLSID* clsid) override;
  // No pages.
  HRESULT GetPages(CAUUID* pages) override;

  // Whether two audio types may meet in the mix: both PCM wave formats with
  // equal channels, rate and bits per sample.
  static bool sameAudioFormat(const CMediaType& a, const CMediaType& b);
  // Whether a type is PCM audio with a wave format type.
  static bool isPcmAudio(const CMediaType& mt);

 protected:
  HRESULT CreatePins() override;

  // Saved settings: the ring's capacity, u32.
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return 4; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  friend class CSoundmergeInputPin;

  // Queues one second-input sample; waits 1 ms at a time for room while the
  // filter runs and the pin does not flush.
  void queue(const BYTE* data, uint32_t length, const CSoundmergeInputPin& pin);

  std::mutex _lock;
  AudioRingBuffer _ring{kDefaultBufferSize};   // guarded by _lock
  std::atomic<bool> _running{false};
  std::atomic<uint32_t> _lastMixTime{0};       // ms of the monotonic clock
  std::atomic<uint32_t> _mixHoldTime{0};       // ms
  std::vector<uint8_t> _scratch;               // main streaming thread only
  CSoundmergeInputPin* _audioIn = nullptr;     // owned; made with the main pins
};
