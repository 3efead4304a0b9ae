// A transform that works on the samples where they lie: input and output
// share one allocator where the neighbours allow it, and each sample passes
// on after Transform(sample) changed it. When upstream insists on its own
// allocator (or hands read-only buffers to a filter that modifies data), the
// sample is first copied into an output buffer.
//
// Pins: "Input" (id "In") and "Output" (id "Out"). Both carry the same
// type: the output offers and accepts only the input's connection type.
//
// Hooks:
// - Transform(sample): required; S_OK delivers, S_FALSE skips the frame,
//   an error is returned and nothing is delivered. The derived filter writes
//   `using CTransInPlaceFilter::Transform;` beside its override (the
//   two-sample Transform of CTransformFilter has the same name).
// - CheckInputType(type): required (from CTransformFilter).
// - DecideBufferSize: optional; default keeps the upstream allocator's
//   properties, at least the downstream's needs and one buffer of the type's
//   sample size.
// - The other CTransformFilter hooks as there.
//
// Threading as CTransformFilter.
#pragma once

#include "transform_filter.h"

class CTransInPlaceFilter;

class CTransInPlaceInputPin : public CTransformInputPin {
 public:
  CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* phr, LPCWSTR pinName);

  // Downstream's allocator when the output is connected, else the pin's own.
  HRESULT GetAllocator(IMemAllocator** allocator) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;

 protected:
  CTransInPlaceFilter* m_pTIPFilter;
};

class CTransInPlaceOutputPin : public CTransformOutputPin {
 public:
  CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* phr, LPCWSTR pinName);

  HRESULT CheckMediaType(const CMediaType* mt) override;
  // The input's allocator when there is one and downstream takes it.
  HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override;
  // The downstream input pin (no reference); null when not connected.
  IMemInputPin* ConnectedIMemInputPin() const { return m_pInputPin; }

 protected:
  CTransInPlaceFilter* m_pTIPFilter;
};

class CTransInPlaceFilter : public CTransformFilter {
 public:
  // `modifiesData`: Transform writes into the samples (read-only buffers are then copied).
  CTransInPlaceFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* phr, bool modifiesData = true);

  using CTransformFilter::Transform;
  virtual HRESULT Transform(IMediaSample* sample) = 0;

  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  // Position 0: the input's connection type.
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT Receive(IMediaSample* sample) override;

  bool ModifiesData() const { return m_bModifiesData; }

 protected:
  HRESULT CreatePins() override;
  // An output buffer holding a copy of `source` (data, times and flags); null when none.
  IMediaSample* Copy(IMediaSample* source);
  bool UsingDifferentAllocators() const;

  bool m_bModifiesData;
};
