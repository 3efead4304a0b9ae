/*
 * Implements both tees over one base, CTeeFilter, which owns the input pin and a list of output
 * pins; the pins call its hooks, and CInfTee and CSmartTee override them. Each Receive takes
 * _receiveLock, lets the base pin check the sample, then hands it to DeliverSample, which copies
 * it into each output's own buffer through DeliverCopy. CInfTee grows and shrinks its output list
 * as pins connect and disconnect, and moves surplus pins to _retired so pointers already handed
 * out stay valid. CSmartTee delivers capture samples directly, and passes preview samples through
 * a one-picture slot to a thread that runs while the preview pin is active.
 */
#include "tee_filters.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "sysfilters_ids.h"

namespace platform::sysfilters {
namespace {

// The smallest buffer count each output's allocator is given, whatever the downstream pin asks
// for.
constexpr long kTeeBuffers = 4;
// Caps how long BeforeEndOfStream holds an end of stream while a preview is still being delivered.
constexpr auto kPreviewWaitAtEnd = std::chrono::milliseconds(500);

}  // namespace

// ---- input ----

CTeeInputPin::CTeeInputPin(CTeeFilter* filter, CCritSec* lock, HRESULT* phr)
    : CFanOutInputPin("Tee input", filter, lock, phr, u"Input"), _tee(filter) {}

// With no output connected, any valid type is accepted. Once an output is connected, the input may
// reconnect only with the exact type that output was given, because outputs take the input's type.
HRESULT CTeeInputPin::CheckMediaType(const CMediaType* mt) {
  if (!mt || !mt->IsValid()) return VFW_E_TYPE_NOT_ACCEPTED;
  // While outputs are connected, only their type.
  for (CTeeOutputPin* out : _tee->Outputs())
    if (out->IsConnected() && out->CurrentMediaType() != *mt) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

// The lock keeps EndOfStream from overtaking a sample that is still being copied. A non-S_OK
// result from the base check (stopped or flushing, for example) returns before anything is
// delivered.
HRESULT CTeeInputPin::Receive(IMediaSample* sample) {
  std::lock_guard<std::mutex> lock(_tee->_receiveLock);
  const HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return _tee->DeliverSample(sample);
}

// BeforeEndOfStream runs under the same lock, so Receive cannot run while the Smart Tee waits for
// its preview slot to drain.
HRESULT CTeeInputPin::EndOfStream() {
  std::lock_guard<std::mutex> lock(_tee->_receiveLock);
  _tee->BeforeEndOfStream();
  return CFanOutInputPin::EndOfStream();
}

// Built from Outputs(), a copy taken under the filter lock, so the list can change while the
// fan-out base walks this result.
std::vector<CBaseOutputPin*> CTeeInputPin::ConnectedOutputs() {
  std::vector<CBaseOutputPin*> pins;
  for (CTeeOutputPin* out : _tee->Outputs())
    if (out->IsConnected()) pins.push_back(out);
  return pins;
}

// ---- output ----

CTeeOutputPin::CTeeOutputPin(CTeeFilter* filter, CCritSec* lock, HRESULT* phr, const char16_t* name)
    : CBaseOutputPin("Tee output", filter, lock, phr, name), _tee(filter) {}

// An output has no type until the input is connected, and after that it has only the input's
// current type.
HRESULT CTeeOutputPin::CheckMediaType(const CMediaType* mt) {
  CTeeInputPin* in = _tee->Input();
  if (!mt || !in->IsConnected()) return VFW_E_NOT_CONNECTED;
  return in->CurrentMediaType() == *mt ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Exactly one type is offered, at position 0: the input's current one.
HRESULT CTeeOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  CTeeInputPin* in = _tee->Input();
  if (!in->IsConnected()) return VFW_E_NOT_CONNECTED;
  *mt = in->CurrentMediaType();
  return S_OK;
}

// Takes the largest of the type's sample size, the upstream allocator's buffer size and the
// request, and at least 1 byte, so any sample DeliverCopy copies fits. For example, a type with
// sample size 0 and upstream buffers of 65536 bytes gives 65536. The actual properties the
// allocator settles on are not checked.
HRESULT CTeeOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  long size = static_cast<long>(_tee->Input()->CurrentMediaType().GetSampleSize());
  ALLOCATOR_PROPERTIES upstream{};
  if (IMemAllocator* a = _tee->Input()->PeekAllocator(); a && SUCCEEDED(a->GetProperties(&upstream)))
    size = std::max<long>(size, upstream.cbBuffer);
  request->cBuffers = std::max<LONG>(request->cBuffers, kTeeBuffers);
  request->cbBuffer = std::max<LONG>(request->cbBuffer, static_cast<LONG>(std::max(size, 1L)));
  ALLOCATOR_PROPERTIES actual{};
  return allocator->SetProperties(request, &actual);
}

// The hook runs only after a successful connect. For CInfTee, it is where the next free pin gets
// added.
HRESULT CTeeOutputPin::CompleteConnect(IPin* receivePin) {
  const HRESULT hr = CBaseOutputPin::CompleteConnect(receivePin);
  if (SUCCEEDED(hr)) _tee->OutputConnected(this);
  return hr;
}

// The hook runs even if the base call failed. The pin may still report itself connected at this
// point, which is why CInfTee counts it as free.
HRESULT CTeeOutputPin::BreakConnect() {
  const HRESULT hr = CBaseOutputPin::BreakConnect();
  _tee->OutputDisconnected(this);
  return hr;
}

// Only a connected pin reaches the hook, so the Smart Tee never starts a preview thread for an
// unconnected Preview pin.
HRESULT CTeeOutputPin::Active() {
  const HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr) || !IsConnected()) return hr;
  return _tee->OutputActive(this);
}

HRESULT CTeeOutputPin::Inactive() {
  // Decommit first: wakes a delivery waiting for a buffer.
  const HRESULT hr = CBaseOutputPin::Inactive();
  // After the decommit, a preview thread blocked in GetDeliveryBuffer fails out of it and reaches
  // its stop check, so StopPreview's join can finish.
  _tee->OutputInactive(this);
  return hr;
}

// Fails with E_FAIL, releasing the buffer, when either pointer is null or the data does not fit in
// this pin's buffer.
HRESULT CTeeOutputPin::DeliverCopy(IMediaSample* sample, bool keepTimes) {
  IMediaSample* out = nullptr;
  HRESULT hr = GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  sample->GetPointer(&src);
  out->GetPointer(&dst);
  const LONG length = sample->GetActualDataLength();
  if (!src || !dst || length < 0 || length > out->GetSize()) {
    out->Release();
    return E_FAIL;
  }
  std::memcpy(dst, src, static_cast<std::size_t>(length));
  out->SetActualDataLength(length);
  // A stop time is copied only when the source has one; media times, preroll and discontinuity are
  // copied only here, but the sync point always is.
  if (keepTimes) {
    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT timed = sample->GetTime(&start, &stop);
    if (timed == S_OK)
      out->SetTime(&start, &stop);
    else if (timed == VFW_S_NO_STOP_TIME)
      out->SetTime(&start, nullptr);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (sample->GetMediaTime(&mediaStart, &mediaStop) == S_OK) out->SetMediaTime(&mediaStart, &mediaStop);
    out->SetPreroll(sample->IsPreroll() == S_OK);
    out->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
  }
  out->SetSyncPoint(sample->IsSyncPoint() == S_OK);
  hr = Deliver(out);
  // Our reference goes once the sample is delivered; a receiver that keeps the sample holds its
  // own.
  out->Release();
  return hr;
}

// ---- common ----

CTeeFilter::CTeeFilter(const char* name, REFCLSID clsid) : CBaseFilter(name, nullptr, &_lock, clsid) {
  HRESULT hr = S_OK;
  _input = std::make_unique<CTeeInputPin>(this, &_lock, &hr);
}

CTeeFilter::~CTeeFilter() = default;

// Pin 0 is always the input, and outputs follow in list order. Retired pins are not counted.
int CTeeFilter::GetPinCount() {
  CAutoLock lock(&_lock);
  return 1 + static_cast<int>(_outputs.size());
}

CBasePin* CTeeFilter::GetPin(int n) {
  CAutoLock lock(&_lock);
  if (n == 0) return _input.get();
  // An n equal to the output count is valid: it is the last output, at index n - 1.
  if (n < 0 || n > static_cast<int>(_outputs.size())) return nullptr;
  return _outputs[static_cast<std::size_t>(n - 1)].get();
}

// Returns a copy so callers can walk it without holding the lock. The pointers stay valid after a
// pin is retired, because _retired keeps it alive.
std::vector<CTeeOutputPin*> CTeeFilter::Outputs() {
  CAutoLock lock(&_lock);
  std::vector<CTeeOutputPin*> pins;
  for (const auto& p : _outputs) pins.push_back(p.get());
  return pins;
}

CTeeOutputPin* CTeeFilter::AddOutput(const char16_t* name) {
  CAutoLock lock(&_lock);
  HRESULT hr = S_OK;
  _outputs.push_back(std::make_unique<CTeeOutputPin>(this, &_lock, &hr, name));
  return _outputs.back().get();
}

// Moves the pin to _retired instead of destroying it, since callers may still hold its pointer. An
// unknown pin does nothing.
void CTeeFilter::RetireOutput(CTeeOutputPin* pin) {
  CAutoLock lock(&_lock);
  const auto it = std::find_if(_outputs.begin(), _outputs.end(), [pin](const auto& p) { return p.get() == pin; });
  if (it == _outputs.end()) return;
  _retired.push_back(std::move(*it));
  _outputs.erase(it);
}

// ---- Infinite Pin Tee ----

CInfTee::CInfTee(HRESULT*) : CTeeFilter("Infinite Pin Tee", CLSID_InfTee) { OutputConnected(nullptr); }

// Adds a pin only when every output is connected, so exactly one stays free. With an empty list
// (the constructor's call), the loop passes and Output1 is made. Numbers are never reused: with
// Output1 to Output3, disconnecting Output1 retires Output3, and reconnecting Output1 then adds
// Output4.
void CInfTee::OutputConnected(CTeeOutputPin*) {
  CAutoLock lock(&_lock);
  for (const auto& p : _outputs)
    if (!p->IsConnected()) return;
  const std::string digits = std::to_string(_nextNumber++);
  const std::u16string name = u"Output" + std::u16string(digits.begin(), digits.end());
  AddOutput(name.c_str());
}

void CInfTee::OutputDisconnected(CTeeOutputPin* pin) {
  CAutoLock lock(&_lock);
  // Still connected while BreakConnect runs? Count it free.
  std::vector<CTeeOutputPin*> free;
  for (const auto& p : _outputs)
    if (p.get() == pin || !p->IsConnected()) free.push_back(p.get());
  while (free.size() > 1) {
    // Keep the first free pin; the others go, the last ones first.
    RetireOutput(free.back());
    free.pop_back();
  }
}

// Returns S_OK if any output took the sample or none refused it (including when none is
// connected). It returns the last refusal's code only when every connected output refused.
HRESULT CInfTee::DeliverSample(IMediaSample* sample) {
  HRESULT result = S_OK;
  unsigned delivered = 0, refused = 0;
  for (CTeeOutputPin* out : Outputs()) {
    if (!out->IsConnected()) continue;
    const HRESULT hr = out->DeliverCopy(sample, true);
    if (hr == S_OK)
      ++delivered;
    else
      ++refused, result = hr;
  }
  // One branch stopping (a renderer at its end) does not stop the others.
  return delivered > 0 || refused == 0 ? S_OK : result;
}

// ---- Smart Tee ----

CSmartTee::CSmartTee(HRESULT*) : CTeeFilter("Smart Tee", CLSID_SmartTee) {
  // These two are fixed: pin 1 is Capture and pin 2 is Preview. The tee never adds or retires
  // outputs after this.
  _capture = AddOutput(u"Capture");
  _preview = AddOutput(u"Preview");
}

// The thread runs PreviewLoop on this object, so it has to be joined before the members go.
CSmartTee::~CSmartTee() { StopPreview(); }

HRESULT CSmartTee::DeliverSample(IMediaSample* sample) {
  if (_preview->IsConnected()) {
    std::lock_guard<std::mutex> lock(_slotMutex);
    // A sample is dropped and counted when the slot is busy or no preview thread runs (Preview
    // connected but not active). The copy is taken under the mutex, so the upstream sample is not
    // held after this call.
    if (_slotFull || !_previewThread.joinable()) {
      ++_dropped;
    } else {
      BYTE* data = nullptr;
      sample->GetPointer(&data);
      const LONG length = sample->GetActualDataLength();
      if (data && length >= 0) {
        _slot.assign(data, data + length);
        _slotFull = true;
        _slotCv.notify_one();
      }
    }
  }
  return _capture->IsConnected() ? _capture->DeliverCopy(sample, true) : S_OK;
}

HRESULT CSmartTee::OutputActive(CTeeOutputPin* pin) {
  if (pin != _preview) return S_OK;
  // Joins any earlier thread first, so only one loop ever runs. The flags are then reset, so bytes
  // left in the slot are not shown again.
  StopPreview();
  {
    std::lock_guard<std::mutex> lock(_slotMutex);
    _stopping = false;
    _slotFull = false;
  }
  _previewThread = std::thread([this] { PreviewLoop(); });
  return S_OK;
}

void CSmartTee::OutputInactive(CTeeOutputPin* pin) {
  if (pin == _preview) StopPreview();
}

// _stopping is set under the mutex so a waiting loop cannot miss it. The join happens outside the
// lock, because the loop needs the mutex to finish.
void CSmartTee::StopPreview() {
  {
    std::lock_guard<std::mutex> lock(_slotMutex);
    _stopping = true;
    _slotCv.notify_all();
  }
  if (_previewThread.joinable()) _previewThread.join();
}

void CSmartTee::BeforeEndOfStream() {
  // Let the last previewed picture out before the end of stream.
  std::unique_lock<std::mutex> lock(_slotMutex);
  _slotCv.wait_for(lock, kPreviewWaitAtEnd, [this] { return !_slotFull || _stopping; });
}

long CSmartTee::droppedPreviews() const {
  std::lock_guard<std::mutex> lock(_slotMutex);
  return _dropped;
}

void CSmartTee::PreviewLoop() {
  std::vector<BYTE> picture;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(_slotMutex);
      _slotCv.wait(lock, [this] { return _slotFull || _stopping; });
      if (_stopping) return;
      // The swap takes the picture out of the slot without a copy, so the copy into the output
      // buffer runs without the mutex held.
      picture.swap(_slot);
    }
    IMediaSample* out = nullptr;
    // Without time stamps, the picture is shown as soon as it arrives. A failed buffer, or a
    // picture too big for it, is skipped, but the slot is still freed below.
    if (SUCCEEDED(_preview->GetDeliveryBuffer(&out, nullptr, nullptr, 0))) {
      BYTE* dst = nullptr;
      out->GetPointer(&dst);
      if (dst && picture.size() <= static_cast<std::size_t>(out->GetSize())) {
        std::memcpy(dst, picture.data(), picture.size());
        out->SetActualDataLength(static_cast<LONG>(picture.size()));
        out->SetSyncPoint(TRUE);
        _preview->Deliver(out);
      }
      out->Release();
    }
    // The slot is marked free only after delivery, so samples arriving meanwhile are dropped.
    // notify_all also wakes BeforeEndOfStream, which waits for exactly this.
    std::lock_guard<std::mutex> lock(_slotMutex);
    _slotFull = false;
    _slotCv.notify_all();
  }
}

}  // namespace platform::sysfilters
