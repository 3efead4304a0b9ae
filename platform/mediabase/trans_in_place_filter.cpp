/*
 * Pins and filter for a transform that changes samples where they lie. The input pin hands
 * upstream the downstream pin's allocator, and the output pin offers downstream the input's
 * allocator, so one set of buffers can serve the whole path when both neighbours agree. Types pass
 * unchanged: the input checks a new type with downstream, and the output accepts only the input's
 * current type. Receive copies a sample into an output buffer only when the allocators differ or a
 * data-modifying filter got a read-only buffer. It then runs Transform(sample) and delivers the
 * result through DeliverTransformed.
 */
#include "trans_in_place_filter.h"

#include <algorithm>
#include <cstring>

// ---- pins

CTransInPlaceInputPin::CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* phr,
                                             LPCWSTR pinName)
    : CTransformInputPin(objectName, filter, phr, pinName), m_pTIPFilter(filter) {}

// While the output is connected, upstream is given downstream's allocator, so buffers filled
// upstream can go on without a copy. Before that, the pin's own allocator is used.
HRESULT CTransInPlaceInputPin::GetAllocator(IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  auto* output = static_cast<CTransInPlaceOutputPin*>(m_pTIPFilter->OutputPin());
  if (output != nullptr && output->IsConnected() && output->ConnectedIMemInputPin() != nullptr)
    return output->ConnectedIMemInputPin()->GetAllocator(allocator);
  return CTransformInputPin::GetAllocator(allocator);
}

// Downstream's buffer needs become this pin's needs, so upstream sizes the shared buffers for
// them. With no downstream there is nothing to report, and the call answers E_NOTIMPL.
HRESULT CTransInPlaceInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) {
  if (props == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  auto* output = static_cast<CTransInPlaceOutputPin*>(m_pTIPFilter->OutputPin());
  if (output != nullptr && output->IsConnected() && output->ConnectedIMemInputPin() != nullptr)
    return output->ConnectedIMemInputPin()->GetAllocatorRequirements(props);
  return E_NOTIMPL;
}

HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* mt) {
  const HRESULT hr = m_pTIPFilter->CheckInputType(mt);
  if (hr != S_OK) return hr;
  CTransformOutputPin* output = m_pTIPFilter->OutputPin();
  // With no output connected, CheckInputType alone decides; any answer of QueryAccept other than
  // S_OK becomes VFW_E_TYPE_NOT_ACCEPTED.
  if (output == nullptr || !output->IsConnected()) return S_OK;
  // The type passes through: downstream must take it as it is.
  return output->GetConnected()->QueryAccept(mt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

CTransInPlaceOutputPin::CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* phr,
                                               LPCWSTR pinName)
    : CTransformOutputPin(objectName, filter, phr, pinName), m_pTIPFilter(filter) {}

// The output can connect only after the input, and only with exactly the input's connection type,
// which must still pass CheckInputType.
HRESULT CTransInPlaceOutputPin::CheckMediaType(const CMediaType* mt) {
  CTransformInputPin* input = m_pTIPFilter->InputPin();
  if (input == nullptr || !input->IsConnected()) return E_INVALIDARG;
  const HRESULT hr = m_pTIPFilter->CheckInputType(mt);
  if (hr != S_OK) return hr;
  return *mt == input->CurrentMediaType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CTransInPlaceOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  // Any allocator already in *allocator is released first, so the reference it held is not lost
  // when another is stored there.
  if (*allocator != nullptr) {
    (*allocator)->Release();
    *allocator = nullptr;
  }
  CTransformInputPin* input = m_pTIPFilter->InputPin();
  IMemAllocator* shared = input != nullptr ? input->PeekAllocator() : nullptr;
  // Read-only input buffers that the filter would change are copied into
  // buffers of another allocator (copying within one allocator could wait
  // for the very buffer being copied).
  if (shared != nullptr && m_pTIPFilter->ModifiesData() && input->IsReadOnly()) shared = nullptr;
  // The result of GetAllocatorRequirements is not checked, so the request stays zeroed when
  // downstream reports nothing. An alignment of 0 becomes 1, and DecideBufferSize then merges the
  // request into the shared allocator. The read-only flag given to NotifyAllocator tells
  // downstream whether it may write into these buffers.
  if (shared != nullptr) {
    ALLOCATOR_PROPERTIES request{};
    pin->GetAllocatorRequirements(&request);
    if (request.cbAlign == 0) request.cbAlign = 1;
    if (SUCCEEDED(DecideBufferSize(shared, &request)) &&
        SUCCEEDED(pin->NotifyAllocator(shared, input->IsReadOnly() ? TRUE : FALSE))) {
      // This added reference is the one the caller receives in *allocator. If sizing or
      // NotifyAllocator fails, the base pin picks an allocator instead.
      shared->AddRef();
      *allocator = shared;
      return S_OK;
    }
  }
  return CTransformOutputPin::DecideAllocator(pin, allocator);
}

// ---- filter

CTransInPlaceFilter::CTransInPlaceFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT*,
                                         bool modifiesData)
    : CTransformFilter(name, outer, clsid), m_bModifiesData(modifiesData) {}

HRESULT CTransInPlaceFilter::CreatePins() {
  HRESULT hr = S_OK;
  auto* input = new (std::nothrow) CTransInPlaceInputPin("TransInPlace input pin", this, &hr, u"Input");
  if (input == nullptr) return E_OUTOFMEMORY;
  auto* output = new (std::nothrow) CTransInPlaceOutputPin("TransInPlace output pin", this, &hr, u"Output");
  // A failing hr from either constructor, or a missing output, deletes both pins, so m_pInput and
  // m_pOutput are only ever set as a pair.
  if (output == nullptr || FAILED(hr)) {
    delete input;
    delete output;
    return output == nullptr ? E_OUTOFMEMORY : hr;
  }
  m_pInput = input;
  m_pOutput = output;
  return S_OK;
}

HRESULT CTransInPlaceFilter::CheckTransform(const CMediaType*, const CMediaType*) { return S_OK; }

// Only position 0 exists, and only while the input is connected; negative positions are invalid.
HRESULT CTransInPlaceFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0 || m_pInput == nullptr || !m_pInput->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return mt->Set(m_pInput->CurrentMediaType());
}

// Each field is raised to at least the upstream allocator's current value, the buffer size to at
// least the input type's sample size, and the buffer count and size to at least one. For example,
// a request for 2 buffers of 0 bytes, with upstream at 4 buffers of 8192 bytes and a sample size
// of 16000, asks for 4 buffers of 16000 bytes. If the allocator grants fewer or smaller buffers
// than asked, the call fails with E_FAIL.
HRESULT CTransInPlaceFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES wanted = *request;
  IMemAllocator* upstream = m_pInput != nullptr ? m_pInput->PeekAllocator() : nullptr;
  if (upstream != nullptr) {
    ALLOCATOR_PROPERTIES current{};
    if (SUCCEEDED(upstream->GetProperties(&current))) {
      wanted.cBuffers = std::max(wanted.cBuffers, current.cBuffers);
      wanted.cbBuffer = std::max(wanted.cbBuffer, current.cbBuffer);
      wanted.cbAlign = std::max(wanted.cbAlign, current.cbAlign);
      wanted.cbPrefix = std::max(wanted.cbPrefix, current.cbPrefix);
    }
  }
  if (m_pInput != nullptr && m_pInput->IsConnected())
    wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, static_cast<LONG>(m_pInput->CurrentMediaType().GetSampleSize()));
  wanted.cBuffers = std::max<LONG>(wanted.cBuffers, 1);
  wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, 1);
  if (wanted.cbAlign == 0) wanted.cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cBuffers < wanted.cBuffers || actual.cbBuffer < wanted.cbBuffer) return E_FAIL;
  return S_OK;
}

// When the two pins hold different allocators, an input sample is not one of the output's buffers
// and must be copied before delivery.
bool CTransInPlaceFilter::UsingDifferentAllocators() const {
  return m_pInput->PeekAllocator() != m_pOutput->PeekAllocator();
}

IMediaSample* CTransInPlaceFilter::Copy(IMediaSample* source) {
  IMediaSample* out = nullptr;
  if (FAILED(InitializeOutputSample(source, &out))) return nullptr;
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  const LONG length = source->GetActualDataLength();
  // A source longer than the output buffer cannot be copied, so the output sample is released and
  // null is returned.
  if (FAILED(source->GetPointer(&from)) || FAILED(out->GetPointer(&to)) || length > out->GetSize()) {
    out->Release();
    return nullptr;
  }
  if (length > 0) std::memcpy(to, from, static_cast<std::size_t>(length));
  out->SetActualDataLength(length);
  AM_MEDIA_TYPE* mt = nullptr;
  // A media-type change carried by the source travels with the copy. The type returned by
  // GetMediaType is freed once it has been set.
  if (source->GetMediaType(&mt) == S_OK) {
    out->SetMediaType(mt);
    DeleteMediaType(mt);
  }
  return out;
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* sample) {
  IMediaSample* work = sample;
  const bool copy = UsingDifferentAllocators() || (m_bModifiesData && m_pInput->IsReadOnly());
  if (copy) {
    work = Copy(sample);
    // A failed copy is reported as E_UNEXPECTED, and nothing is delivered.
    if (work == nullptr) return E_UNEXPECTED;
  } else {
    // Without a copy, this extra reference balances the Release below, so one Release serves both
    // paths.
    work->AddRef();
  }
  const HRESULT hr = DeliverTransformed(work, Transform(work));
  work->Release();
  return hr;
}
