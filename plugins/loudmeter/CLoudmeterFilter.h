// CLoudmeterFilter: the volume indicator. An in-place transform for PCM audio
// that leaves the audio as it is and measures the level of everything that
// passes; IvzLoudmeter answers the level of the last evaluation time.
//
// Threads: Transform on the streaming thread; IvzLoudmeter from any thread.
// Lock: _lock guards the clock, the meter and the evaluation time; it is
// taken after the base classes' locks, and only the clock's own lock (inside
// its update) is taken under it.
#pragma once

#include <mutex>

#include "IvzLoudmeter.h"
#include "LevelMeter.h"
#include "persist_stream.h"
#include "property_page.h"
#include "trans_in_place_filter.h"
#include "zesystemtime.h"

class CLoudmeterFilter : public CTransInPlaceFilter,
                         public IvzLoudmeter,
                         public CPersistStream,
                         public ISpecifyPropertyPages {
 public:
  static constexpr uint32_t kDefaultEvaluationTime = 20;

  explicit CLoudmeterFilter(HRESULT* phr);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // CTransInPlaceFilter
  HRESULT CheckInputType(const CMediaType* mt) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) override;
  using CTransInPlaceFilter::Transform;
  HRESULT Transform(IMediaSample* sample) override;

  // IvzLoudmeter
  HRESULT getChannels(int16_t* channels) override;
  HRESULT getBitsPerSample(int16_t* bits) override;
  HRESULT getSamplesPerSec(int32_t* rate) override;
  HRESULT getVolume(int16_t levels[2]) override;
  HRESULT getEvaluationTime(uint32_t* ms) override;
  HRESULT setEvaluationTime(uint32_t ms) override;

  // IPersist (both bases), ISpecifyPropertyPages
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  // Saved settings: the evaluation time, u32.
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return 4; }
  DWORD GetSoftwareVersion() override { return 1; }

 private:
  std::mutex _lock;
  zeSystemTime _clock;                               // guarded by _lock
  LevelMeter _meter;                                 // guarded by _lock
  uint32_t _evaluationTime = kDefaultEvaluationTime;  // ms; guarded by _lock
};
