/*
 * Each input pin passes its pair's stream through: Receive measures a sample with the pair's meter
 * and hands that same sample to the pair's output, all while holding the pair's receiveLock. End
 * of stream, flushes and new segments are forwarded to the output in the same way. A connection
 * completed here asks the filter for a new free pair. Every release lets the filter decide whether
 * the pair can go. All pair state is reached through the shared LoudplotPair, which the pin keeps
 * alive.
 */
#include "CLoudplotInputPin.h"

#include <thread>

#include "CLoudplotFilter.h"
#include "loudplot_notify.h"
#include "CLoudplotOutputPin.h"

CLoudplotInputPin::CLoudplotInputPin(CLoudplotFilter* filter, std::shared_ptr<LoudplotPair> pair,
                                     const std::u16string& name, HRESULT* phr)
    : CBaseInputPin("Loudplot input", filter, &filter->_filterLock, phr, name.c_str()),
      _owner(filter),
      _pair(std::move(pair)) {}

ULONG CLoudplotInputPin::NonDelegatingAddRef() {
  // _ownCount starts at 1 for the filter's reference, so it counts only references beyond that
  // one.
  ++_ownCount;
  return CBaseInputPin::NonDelegatingAddRef();
}

ULONG CLoudplotInputPin::NonDelegatingRelease() {
  // The count falls before inputReleased runs, so the filter judges the pin without the reference
  // now being let go.
  --_ownCount;
  _owner->inputReleased(this);
  // May end the filter, and this pin with it.
  return CBaseInputPin::NonDelegatingRelease();
}

// Read atomically and without _filterLock, which streaming threads never take; it is -1 once the
// pair is removed.
int CLoudplotInputPin::index() const { return _pair->index; }

std::u16string CLoudplotInputPin::Id() const {
  // Digits are ASCII, so widening byte by byte is exact: pair index 2 gives "2".
  const std::string text = std::to_string(index());
  return std::u16string(text.begin(), text.end());
}

HRESULT CLoudplotInputPin::CheckMediaType(const CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  // Only PCM audio described by a WAVEFORMATEX is accepted.
  if (*mt->Type() != MEDIATYPE_Audio || *mt->Subtype() != MEDIASUBTYPE_PCM || *mt->FormatType() != FORMAT_WaveFormatEx)
    return E_INVALIDARG;
  // No lock: this runs on the streaming thread too (a sample's type change),
  // and connections change only while the filter stands still.
  if (_pair->output != nullptr && _pair->output->IsConnected() && !(*mt == _pair->output->CurrentMediaType()))
    return E_INVALIDARG;
  return S_OK;
}

HRESULT CLoudplotInputPin::SetMediaType(const CMediaType* mt) {
  // m_pLock is the filter's _filterLock, given to the base pin, so the order filter lock then
  // meterLock is kept.
  CAutoLock lock(m_pLock);
  {
    std::lock_guard meter(_pair->meterLock);
    // The meter is null once the pair is removed; its format is set before the base pin stores the
    // type.
    if (_pair->meter) _pair->meter->setFormat(mt->Format(), mt->FormatLength());
  }
  return CBaseInputPin::SetMediaType(mt);
}

HRESULT CLoudplotInputPin::CompleteConnect(IPin* receivePin) {
  CAutoLock lock(m_pLock);
  const HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
  // Only a successful connection makes the filter add a free pair, still under the filter lock.
  if (SUCCEEDED(hr)) _owner->inputConnected();
  return hr;
}

HRESULT CLoudplotInputPin::Receive(IMediaSample* sample) {
  // The lock is held across measuring and Deliver; removal sets removed under this lock, so a
  // sample is either handled in full or skipped.
  std::lock_guard receive(_pair->receiveLock);
  HRESULT hr = CBaseInputPin::Receive(sample);
  // The base Receive rejects samples while stopped or flushing, and that result goes back upstream
  // unchanged.
  if (hr != S_OK) return hr;
  // A sample of a removed pair is neither measured nor delivered.
  if (_pair->removed) return S_OK;
  BYTE* data = nullptr;
  const LONG length = sample->GetActualDataLength();
  if (SUCCEEDED(sample->GetPointer(&data)) && length > 0) {
    std::lock_guard meter(_pair->meterLock);
    // now() takes _clockLock, which may be nested inside meterLock by the documented order.
    if (_pair->meter) _pair->meter->push(data, static_cast<uint32_t>(length), _owner->now());
  }
  std::this_thread::yield();
  CLoudplotOutputPin* output = _pair->output;
  // With no downstream connection the sample is dropped, yet S_OK keeps the upstream filter
  // sending.
  return output->IsConnected() ? output->Deliver(sample) : S_OK;
}

HRESULT CLoudplotInputPin::EndOfStream() {
  std::lock_guard receive(_pair->receiveLock);
  // CheckStreaming refuses the call while stopped or flushing.
  const HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  loudplotNotify("EndOfStream [%d]", index());
  return _pair->output->IsConnected() ? _pair->output->DeliverEndOfStream() : S_OK;
}

HRESULT CLoudplotInputPin::BeginFlush() {
  CAutoLock lock(m_pLock);
  // A free or half-connected pair refuses flushing; the tests expect VFW_E_NOT_CONNECTED here.
  if (!IsConnected() || !_pair->output->IsConnected()) return VFW_E_NOT_CONNECTED;
  // The base flush comes first, so Receive rejects samples before the flush goes downstream.
  CBaseInputPin::BeginFlush();
  loudplotNotify("BeginFlush [%d]", index());
  return _pair->output->DeliverBeginFlush();
}

HRESULT CLoudplotInputPin::EndFlush() {
  CAutoLock lock(m_pLock);
  if (!IsConnected() || !_pair->output->IsConnected()) return VFW_E_NOT_CONNECTED;
  loudplotNotify("EndFlush [%d]", index());
  // Downstream leaves its flush before this pin does, so it is ready before samples flow again.
  const HRESULT hr = _pair->output->DeliverEndFlush();
  CBaseInputPin::EndFlush();
  return hr;
}

HRESULT CLoudplotInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // No lock is taken here; the segment is forwarded only when the output is connected.
  CBaseInputPin::NewSegment(start, stop, rate);
  loudplotNotify("NewSegment [%d]", index());
  return _pair->output->IsConnected() ? _pair->output->DeliverNewSegment(start, stop, rate) : S_OK;
}
