/*
 * Turns each input sample into any number of output samples and marks the first output after a
 * start, flush or upstream break as a discontinuity. Receive records an upstream break in
 * _discontinuity and calls Process, which delivers through DeliverOutput. DeliverOutput stamps the
 * flag on the next filled buffer and then clears it. EndOfStream calls Drain before passing end of
 * stream on. EndFlush calls Reset under the receive lock.
 */
#include "codec_filter.h"

namespace platform::sysfilters {

HRESULT CCodecFilter::Receive(IMediaSample* sample) {
  // Only sets the flag. It is cleared only when a buffer is delivered, so a break on an input that
  // yields no output still marks the next output.
  if (sample->IsDiscontinuity() == S_OK) _discontinuity = true;
  return Process(sample);
}

HRESULT CCodecFilter::EndOfStream() {
  // Checked before Drain, so held data is never pushed into an unconnected pin.
  if (m_pOutput == nullptr || !m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  Drain();
  return m_pOutput->DeliverEndOfStream();
}

HRESULT CCodecFilter::EndFlush() {
  {
    // The receive lock keeps Reset from running while Process is running on the streaming thread.
    CAutoLock lock(&m_csReceive);
    Reset();
    _discontinuity = true;
  }
  return CTransformFilter::EndFlush();
}

HRESULT CCodecFilter::StartStreaming() {
  _discontinuity = true;
  return S_OK;
}

HRESULT CCodecFilter::DeliverOutput(REFERENCE_TIME start, REFERENCE_TIME stop, bool syncPoint,
                                    const std::function<long(BYTE* data, long capacity)>& fill) {
  IMediaSample* out = nullptr;
  HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* data = nullptr;
  out->GetPointer(&data);
  const long length = fill(data, out->GetSize());
  // A fill answer outside 0..capacity drops the buffer. The flag stays set, so the next output
  // still marks the break.
  if (length < 0 || length > out->GetSize()) {
    out->Release();
    return S_FALSE;
  }
  out->SetActualDataLength(length);
  out->SetTime(&start, &stop);
  out->SetSyncPoint(syncPoint ? TRUE : FALSE);
  out->SetDiscontinuity(_discontinuity ? TRUE : FALSE);
  out->SetPreroll(FALSE);
  _discontinuity = false;
  hr = m_pOutput->Deliver(out);
  out->Release();
  return hr;
}

HRESULT CCodecFilter::SetBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request, long count, long size) {
  request->cBuffers = std::max<LONG>(request->cBuffers, static_cast<LONG>(count));
  request->cbBuffer = std::max<LONG>(request->cbBuffer, static_cast<LONG>(size));
  // An alignment of zero or less becomes 1.
  if (request->cbAlign <= 0) request->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  // For example, with count 2 and size 1000, at least 2 buffers of 1000 bytes are asked for. An
  // allocator that grants less than 1000 bytes, or no buffer, fails.
  return actual.cbBuffer < size || actual.cBuffers < 1 ? E_FAIL : S_OK;
}

REFERENCE_TIME CCodecFilter::StartTime(IMediaSample* in, REFERENCE_TIME fallback) {
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT hr = in->GetTime(&start, &stop);
  // VFW_S_NO_STOP_TIME still carries a valid start, so only other answers use the fallback.
  return hr == S_OK || hr == VFW_S_NO_STOP_TIME ? start : fallback;
}

}  // namespace platform::sysfilters
