/*
 * Serves as the single output of an N-input transform filter. Most pin callbacks go first to the
 * filter with PINDIR_OUTPUT and index 0, and reach the base output pin only when the filter
 * accepted. Position and seeking queries are answered by a pass-through to input 0, built on first
 * request under the filter-state lock. Activation commits through the base and then starts the
 * filter's worker. Quality messages go to the filter first and otherwise to the inputs in index
 * order.
 */
#include "CTransformNOutputPin.h"

#include "media_errors.h"
#include "pos_pass_thru.h"
#include "CTransformNFilter.h"
#include "CTransformNInputPin.h"

CTransformNOutputPin::CTransformNOutputPin(const char* objectName, CTransformNFilter* filter, HRESULT* phr,
                                           LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, &filter->m_csFilter, phr, pinName), _filter(filter) {}

CTransformNOutputPin::~CTransformNOutputPin() = default;

HRESULT CTransformNOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // ppv is checked here only for the two seeking interfaces; every other interface goes to the
  // base unchanged.
  if (riid == IID_IMediaPosition || riid == IID_IMediaSeeking) {
    if (ppv == nullptr) return E_POINTER;
    CAutoLock state(m_pLock);
    if (!_position) {
      HRESULT hr = S_OK;
      _position = std::make_unique<CPosPassThru>("Transform(N) position", static_cast<IPin*>(this), &hr,
                                                 _filter->InputPin(0));
      // A failed construction drops the object, so a later query tries to build it again.
      if (FAILED(hr)) {
        _position.reset();
        return hr;
      }
    }
    return _position->NonDelegatingQueryInterface(riid, ppv);
  }
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTransformNOutputPin::CheckMediaType(const CMediaType* mt) { return _filter->CheckTransform(mt); }

HRESULT CTransformNOutputPin::SetMediaType(const CMediaType* mt) {
  const HRESULT hr = CBaseOutputPin::SetMediaType(mt);
  // The base records the type first; the filter hears of it only when that succeeded.
  return FAILED(hr) ? hr : _filter->SetMediaType(PINDIR_OUTPUT, mt, 0);
}

HRESULT CTransformNOutputPin::GetMediaType(int position, CMediaType* mt) { return _filter->GetMediaType(position, mt); }

HRESULT CTransformNOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  return _filter->DecideBufferSize(allocator, request);
}

HRESULT CTransformNOutputPin::CheckConnect(IPin* pin) {
  // An output connection is refused until at least one input is connected, so inputs must connect
  // first.
  if (!_filter->AnyInputConnected()) return E_UNEXPECTED;
  const HRESULT hr = _filter->CheckConnect(PINDIR_OUTPUT, pin, 0);
  return FAILED(hr) ? hr : CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformNOutputPin::BreakConnect() {
  // The filter is told first; the base connection state is torn down only when the filter
  // succeeded.
  const HRESULT hr = _filter->BreakConnect(PINDIR_OUTPUT, 0);
  return FAILED(hr) ? hr : CBaseOutputPin::BreakConnect();
}

HRESULT CTransformNOutputPin::CompleteConnect(IPin* receivePin) {
  const HRESULT hr = _filter->CompleteConnect(PINDIR_OUTPUT, receivePin, 0);
  return FAILED(hr) ? hr : CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformNOutputPin::Active() {
  // An unconnected output returns S_OK without committing an allocator or starting the worker.
  if (!IsConnected()) return S_OK;
  const HRESULT hr = CBaseOutputPin::Active();
  if (SUCCEEDED(hr)) _filter->StartWorker();
  return hr;
}

HRESULT CTransformNOutputPin::Notify(IBaseFilter*, Quality q) {
  const HRESULT hr = _filter->AlterQuality(q);
  // S_FALSE from AlterQuality means the filter did not handle it; any other result, success or
  // failure, is returned as it is.
  if (hr != S_FALSE) return hr;
  for (unsigned i = 0; i < _filter->m_nInputs; ++i) {
    CTransformNInputPin* in = _filter->InputPin(static_cast<int>(i));
    // Null input slots are skipped; the first input whose PassNotify gives S_OK ends the search,
    // and VFW_E_NOT_FOUND follows when none does.
    if (in != nullptr && in->PassNotify(q) == S_OK) return S_OK;
  }
  return VFW_E_NOT_FOUND;
}
