// The output of CTransformNFilter: its type and buffers come from the filter;
// its activation starts the filter's worker.
#pragma once

#include <memory>

#include "base_output_pin.h"

class CTransformNFilter;
class CPosPassThru;

class CTransformNOutputPin : public CBaseOutputPin {
 public:
  CTransformNOutputPin(const char* objectName, CTransformNFilter* filter, HRESULT* phr, LPCWSTR pinName);
  ~CTransformNOutputPin() override;

  DECLARE_IUNKNOWN
  // IMediaPosition and IMediaSeeking through a pass-through to input 0.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // E_UNEXPECTED while no input is connected.
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  // Commits the allocator and starts the worker (nothing when unconnected).
  HRESULT Active() override;
  // AlterQuality, else each input passes it upstream until one takes it.
  HRESULT Notify(IBaseFilter* self, Quality q) override;
  std::u16string Id() const override { return u"Out"; }

 private:
  CTransformNFilter* _filter;               // owns the pin
  std::unique_ptr<CPosPassThru> _position;  // made on the first request; guarded by the filter-state lock
};
