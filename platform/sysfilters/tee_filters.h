// The two tees. Both copy each input sample into a buffer of every
// connected output's own allocator, so no branch can change what another
// sees; outputs offer exactly the input's type and connect only after it.
//
// - Infinite Pin Tee (CLSID_InfTee): "Input", "Output1", "Output2", ...;
//   there is always exactly one free output pin: connecting the free one
//   adds another, disconnecting leaves one free (surplus pins are retired).
// - Smart Tee (CLSID_SmartTee): "Input", "Capture", "Preview". Capture is
//   delivered on the streaming thread; Preview on the tee's own thread from
//   a one-picture slot, without time stamps (shown at once). A sample that
//   arrives while the slot is still busy is not previewed: the preview
//   drops frames and never holds up capture.
//
// Threading: connection on the graph's thread under the filter lock;
// Receive, EndOfStream and NewSegment on the upstream streaming thread
// (serialised by _receiveLock); the preview thread runs while active.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base_filter.h"
#include "base_output_pin.h"
#include "fan_out_input_pin.h"

namespace platform::sysfilters {

class CTeeFilter;

class CTeeInputPin : public CFanOutInputPin {
 public:
  CTeeInputPin(CTeeFilter* filter, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;

 protected:
  std::vector<CBaseOutputPin*> ConnectedOutputs() override;

 private:
  CTeeFilter* _tee;
};

class CTeeOutputPin : public CBaseOutputPin {
 public:
  CTeeOutputPin(CTeeFilter* filter, CCritSec* lock, HRESULT* phr, const char16_t* name);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // Copies `sample` into one of this pin's buffers and delivers it.
  HRESULT DeliverCopy(IMediaSample* sample, bool keepTimes);

 private:
  CTeeFilter* _tee;
};

class CTeeFilter : public CBaseFilter {
 public:
  CTeeFilter(const char* name, REFCLSID clsid);
  ~CTeeFilter() override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;

  CTeeInputPin* Input() { return _input.get(); }
  // Hooks of the two tees.
  virtual HRESULT DeliverSample(IMediaSample* sample) = 0;
  virtual void OutputConnected(CTeeOutputPin*) {}
  virtual void OutputDisconnected(CTeeOutputPin*) {}
  virtual HRESULT OutputActive(CTeeOutputPin*) { return S_OK; }
  virtual void OutputInactive(CTeeOutputPin*) {}
  // Called before end of stream and flushes go to the outputs.
  virtual void BeforeEndOfStream() {}

  // Every output pin, in order.
  std::vector<CTeeOutputPin*> Outputs();

 protected:
  CTeeOutputPin* AddOutput(const char16_t* name);
  // Takes the last free output pin out of the list (kept alive until the filter goes).
  void RetireOutput(CTeeOutputPin* pin);

  CCritSec _lock;           // the filter-state lock
  std::mutex _receiveLock;  // serialises the streaming calls
  std::unique_ptr<CTeeInputPin> _input;
  std::vector<std::unique_ptr<CTeeOutputPin>> _outputs;  // guarded by _lock
  std::vector<std::unique_ptr<CTeeOutputPin>> _retired;  // guarded by _lock

  friend class CTeeInputPin;
};

class CInfTee : public CTeeFilter {
 public:
  explicit CInfTee(HRESULT* phr);
  HRESULT DeliverSample(IMediaSample* sample) override;
  void OutputConnected(CTeeOutputPin* pin) override;
  void OutputDisconnected(CTeeOutputPin* pin) override;

 private:
  int _nextNumber = 1;  // of the next output's name; guarded by _lock
};

class CSmartTee : public CTeeFilter {
 public:
  explicit CSmartTee(HRESULT* phr);
  ~CSmartTee() override;
  HRESULT DeliverSample(IMediaSample* sample) override;
  HRESULT OutputActive(CTeeOutputPin* pin) override;
  void OutputInactive(CTeeOutputPin* pin) override;
  void BeforeEndOfStream() override;

  // Samples the preview left out (for tests and statistics).
  long droppedPreviews() const;

 private:
  void PreviewLoop();
  void StopPreview();

  CTeeOutputPin* _capture = nullptr;
  CTeeOutputPin* _preview = nullptr;
  mutable std::mutex _slotMutex;
  std::condition_variable _slotCv;
  std::vector<BYTE> _slot;     // guarded by _slotMutex
  bool _slotFull = false;      // guarded by _slotMutex
  bool _stopping = false;      // guarded by _slotMutex
  long _dropped = 0;           // guarded by _slotMutex
  std::thread _previewThread;  // runs while the preview pin is active
};

}  // namespace platform::sysfilters
