// CLoudplotFilter: the volume graph. Passes any number of PCM streams through
// unchanged, each on its own pair of pins ("Input<k>" -> "Output<k>"), and
// measures each stream's level with a level meter. Exactly one input is free:
// connecting it adds a pair; releasing a disconnected input while another is
// free removes its pair.
//
// Pair lifetime: a removed pair leaves the tables at once, but its pins stay
// alive (retired) until the filter goes, and its shared state while any pin
// holds it; a pin's references are its filter's, so whoever holds a pin keeps
// all of it alive. A retired input neither measures nor delivers.
//
// Threads: one streaming thread per connected input; the graph's thread for
// state, connection, flushing; the property page's thread for the interfaces.
// Locks, in order: _filterLock (the tables, settings, every pin's state lock),
// then a pair's receiveLock (streaming on the pair), then its meterLock (the
// pair's meter), then _clockLock (the clock). A streaming thread never takes
// _filterLock (a pair's index is an atomic for them).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base_filter.h"
#include "IvzLoudplot.h"
#include "LevelMeter.h"
#include "persist_stream.h"
#include "property_page.h"
#include "zesystemtime.h"

class CLoudplotInputPin;
class CLoudplotOutputPin;

// What a pair's pins share.
struct LoudplotPair {
  // Recursive, as it was: held across Deliver into the downstream filter.
  std::recursive_mutex receiveLock;
  std::mutex meterLock;  // under it only the clock's locks
  std::unique_ptr<LevelMeter> meter = std::make_unique<LevelMeter>();  // guarded by meterLock; null once removed
  std::atomic<bool> removed{false};  // set under receiveLock and meterLock
  std::atomic<int> index{-1};        // place in the tables, -1 once removed; written under the filter lock
  CLoudplotInputPin* input = nullptr;
  CLoudplotOutputPin* output = nullptr;
};

class CLoudplotFilter : public CBaseFilter,
                        public IvzLoudplot,
                        public IvzLoudplotDisplay,
                        public CPersistStream,
                        public ISpecifyPropertyPages {
 public:
  static constexpr int kMaxInputs = 1024;
  static constexpr int32_t kDefaultEvaluationTime = 20;

  explicit CLoudplotFilter(HRESULT* phr);
  ~CLoudplotFilter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Inputs first, then outputs.
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;
  HRESULT Pause() override;

  // IvzLoudplot
  HRESULT getNumInputs(int32_t* count) override;
  HRESULT getVolume(int32_t index, int16_t levels[2]) override;
  HRESULT getEvaluationTime(int32_t* ms) override;
  HRESULT setEvaluationTime(int32_t ms) override;
  // IvzLoudplotDisplay
  HRESULT getDisplayTime(int32_t* index) override;
  HRESULT setDisplayTime(int32_t index) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  // Saved settings: evaluation time and display-time index, u32 each.
  HRESULT WriteToStream(IStream* stream) override;
  HRESULT ReadFromStream(IStream* stream) override;
  int SizeMax() override { return 8; }
  DWORD GetSoftwareVersion() override { return 8; }

 private:
  friend class CLoudplotInputPin;
  friend class CLoudplotOutputPin;

  // Both under _filterLock.
  void makePair();
  void removePair(size_t index);
  // Gives every pair its place after the tables changed.
  void renumber();
  int unconnectedInputs();
  // A connection completed on an input: a new free pair unless one is left.
  void inputConnected();
  // An input's own count fell: removes its pair when it is disconnected and
  // only the filter holds it while another input is free (or nobody holds it).
  void inputReleased(CLoudplotInputPin* pin);
  // The clock's time now, 100 ns.
  int64_t now();

  CCritSec _filterLock;
  std::vector<std::shared_ptr<LoudplotPair>> _pairs;  // guarded by _filterLock
  std::vector<CBasePin*> _retired;                     // removed pins; guarded by _filterLock
  uint32_t _pairCounter = 0;                           // pairs ever made; guarded by _filterLock
  std::mutex _clockLock;  // under it only the clock's own
  zeSystemTime _clock;                                  // guarded by _clockLock
  int32_t _evaluationTime = kDefaultEvaluationTime;     // ms; guarded by _filterLock
  int32_t _displayTime = 0;                             // guarded by _filterLock
};
