/*
 * Implements one input of the N-input transform. It forwards each connection and type hook to the
 * filter together with its index. Streaming calls take the filter's receive lock before reaching
 * the filter's Receive and EndOfStream. The pin records its own end of stream and clears the
 * record in Active, so the filter can tell when every connected input has finished.
 */
#include "CTransformNInputPin.h"

#include "media_errors.h"
#include "CTransformNFilter.h"
#include "CTransformNOutputPin.h"

CTransformNInputPin::CTransformNInputPin(const char* objectName, CTransformNFilter* filter, HRESULT* phr,
                                         LPCWSTR pinName, int index)
    : CBaseInputPin(objectName, filter, &filter->m_csFilter, phr, pinName), _filter(filter), _index(index) {}

HRESULT CTransformNInputPin::CheckMediaType(const CMediaType* mt) { return _filter->CheckInputType(_index, mt); }

HRESULT CTransformNInputPin::SetMediaType(const CMediaType* mt) {
  // The filter hook sees the type only after the base has accepted it.
  const HRESULT hr = CBaseInputPin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return _filter->SetMediaType(PINDIR_INPUT, mt, _index);
}

HRESULT CTransformNInputPin::CheckConnect(IPin* pin) {
  // The filter's hook runs before the base's check, and its failure ends the connection attempt.
  const HRESULT hr = _filter->CheckConnect(PINDIR_INPUT, pin, _index);
  return FAILED(hr) ? hr : CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformNInputPin::BreakConnect() {
  const HRESULT hr = _filter->BreakConnect(PINDIR_INPUT, _index);
  return FAILED(hr) ? hr : CBaseInputPin::BreakConnect();
}

HRESULT CTransformNInputPin::CompleteConnect(IPin* receivePin) {
  const HRESULT hr = _filter->CompleteConnect(PINDIR_INPUT, receivePin, _index);
  return FAILED(hr) ? hr : CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CTransformNInputPin::Active() {
  _endOfStream = false;
  return S_OK;
}

HRESULT CTransformNInputPin::CheckStreaming() {
  // The output must be connected: otherwise VFW_E_NOT_CONNECTED is returned before the flushing
  // and stopped checks.
  if (_filter->OutputPin() == nullptr || !_filter->OutputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
  if (IsFlushing()) return S_FALSE;
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

HRESULT CTransformNInputPin::Receive(IMediaSample* sample) {
  CAutoLock receive(&_filter->m_csReceive);
  const HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return _filter->Receive(_index, sample);
}

HRESULT CTransformNInputPin::EndOfStream() {
  CAutoLock receive(&_filter->m_csReceive);
  // Set before the state check, so the end of stream counts for other inputs even when the filter
  // itself is not called.
  _endOfStream = true;
  const HRESULT hr = CheckStreaming();
  return hr == S_OK ? _filter->EndOfStream(_index) : hr;
}

HRESULT CTransformNInputPin::BeginFlush() {
  CAutoLock state(m_pLock);
  if (!IsConnected() || _filter->OutputPin() == nullptr || !_filter->OutputPin()->IsConnected())
    return VFW_E_NOT_CONNECTED;
  const HRESULT hr = CBaseInputPin::BeginFlush();
  // The base flush begins before the flush goes downstream; EndFlush reverses this, ending
  // downstream first.
  return FAILED(hr) ? hr : _filter->BeginFlush();
}

HRESULT CTransformNInputPin::EndFlush() {
  CAutoLock state(m_pLock);
  if (!IsConnected() || _filter->OutputPin() == nullptr || !_filter->OutputPin()->IsConnected())
    return VFW_E_NOT_CONNECTED;
  const HRESULT hr = _filter->EndFlush();
  return FAILED(hr) ? hr : CBaseInputPin::EndFlush();
}

HRESULT CTransformNInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  return _filter->NewSegment(start, stop, rate, _index);
}

// Index 0 gives "In0".
std::u16string CTransformNInputPin::Id() const { return u"In" + std::u16string(1, static_cast<char16_t>(u'0' + _index)); }
