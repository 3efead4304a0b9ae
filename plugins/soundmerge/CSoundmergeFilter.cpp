/*
 * Mixes a second PCM stream into the main one. The second pin's Receive hands each sample to
 * queue, which writes it into the ring under _lock and retries every millisecond while the filter
 * runs and the pin is not flushing. Transform reads exactly one main buffer's length from the ring
 * and adds it in place, using the main input's sample width. It then records the mix time and hold
 * time that isMixing compares against. Run empties the ring, and Stop clears _running so waiting
 * writers give up. The ring's capacity is the only persisted setting.
 */
#include "CSoundmergeFilter.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "runtime.h"
#include "sound_mix.h"
#include "stream_io.h"

namespace {

constexpr uint32_t kMixingGrace = 100;  // ms beyond the hold time

// Milliseconds of the monotonic clock, wrapping at 2^32.
uint32_t nowMs() {
  using namespace std::chrono;
  // Truncation to 32 bits wraps the count; isMixing's unsigned subtraction still gives the right
  // elapsed time across the wrap.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The wave format of a type, as far as its format block goes (missing fields 0).
WAVEFORMATEX waveFormatOf(const CMediaType& mt) {
  WAVEFORMATEX format{};
  // Copies no more than the block holds, so a short block leaves the remaining fields at 0.
  if (mt.Format() != nullptr) std::memcpy(&format, mt.Format(), std::min<size_t>(mt.FormatLength(), sizeof format));
  return format;
}

}  // namespace

CSoundmergeInputPin::CSoundmergeInputPin(CSoundmergeFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("Soundmerge second input", filter, lock, phr, u"AudioIn"), _mixer(filter) {}

HRESULT CSoundmergeInputPin::CheckMediaType(const CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  CBasePin* main = _mixer->GetPin(0);
  // Once the main input is connected, the second must match its format; before that, any PCM wave
  // type is accepted.
  const bool accepted = main != nullptr && main->IsConnected()
                            ? CSoundmergeFilter::sameAudioFormat(*mt, main->CurrentMediaType())
                            : CSoundmergeFilter::isPcmAudio(*mt);
  return accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CSoundmergeInputPin::Receive(IMediaSample* sample) {
  // Any result other than S_OK is returned without queueing the sample.
  const HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  BYTE* data = nullptr;
  const LONG length = sample->GetActualDataLength();
  // A sample with no pointer or no data is accepted and ignored.
  if (FAILED(sample->GetPointer(&data)) || length <= 0) return S_OK;
  // May block the upstream thread until the ring has room.
  _mixer->queue(data, static_cast<uint32_t>(length), *this);
  return S_OK;
}

HRESULT CSoundmergeInputPin::BeginFlush() {
  // m_pLock is the filter's m_csFilter, given at construction.
  CAutoLock lock(m_pLock);
  return CBaseInputPin::BeginFlush();
}

HRESULT CSoundmergeInputPin::EndFlush() {
  CAutoLock lock(m_pLock);
  return CBaseInputPin::EndFlush();
}

HRESULT CSoundmergeInputPin::EndOfStream() {
  CAutoLock lock(m_pLock);
  return CBaseInputPin::EndOfStream();
}

HRESULT CSoundmergeInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CAutoLock lock(m_pLock);
  return CBaseInputPin::NewSegment(start, stop, rate);
}

CSoundmergeFilter::CSoundmergeFilter(HRESULT* phr)
    : CTransInPlaceFilter("Soundmerge", nullptr, CLSID_Soundmerge, phr, true) {
  // A failed allocation in the ring's initializer leaves its capacity at 0, which is reported as
  // out of memory.
  if (_ring.getCapacity() != kDefaultBufferSize && phr != nullptr) *phr = E_OUTOFMEMORY;
}

CSoundmergeFilter::~CSoundmergeFilter() { delete _audioIn; }

HRESULT CSoundmergeFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzSoundmerge) return GetInterface(static_cast<IvzSoundmerge*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSoundmergeFilter::CreatePins() {
  HRESULT hr = CTransInPlaceFilter::CreatePins();
  if (FAILED(hr)) return hr;
  // The pin's constructor may set hr to a failure.
  _audioIn = new (std::nothrow) CSoundmergeInputPin(this, &m_csFilter, &hr);
  if (_audioIn != nullptr && SUCCEEDED(hr)) return S_OK;
  // All three or none.
  delete _audioIn;
  _audioIn = nullptr;
  delete m_pInput;
  m_pInput = nullptr;
  delete m_pOutput;
  m_pOutput = nullptr;
  // If only the allocation failed, hr still holds success, so E_OUTOFMEMORY is returned instead.
  return FAILED(hr) ? hr : E_OUTOFMEMORY;
}

CBasePin* CSoundmergeFilter::GetPin(int n) {
  CAutoLock lock(&m_csFilter);
  // Pin 2 is reported only when the base pins exist, so after a failed CreatePins every pin lookup
  // yields null.
  if (n == 2) return CTransInPlaceFilter::GetPin(0) != nullptr ? _audioIn : nullptr;
  return CTransInPlaceFilter::GetPin(n);
}

HRESULT CSoundmergeFilter::Run(REFERENCE_TIME start) {
  // Set before running, so queue keeps waiting for room; the ring is emptied of bytes left from an
  // earlier run.
  _running = true;
  {
    std::lock_guard lock(_lock);
    _ring.reset();
  }
  return CTransInPlaceFilter::Run(start);
}

HRESULT CSoundmergeFilter::Stop() {
  // Cleared first, so a queue loop waiting for room returns and the second pin's thread can leave
  // Receive.
  _running = false;
  {
    CAutoLock lock(&m_csFilter);
    // Done only for a connected second pin while the filter is not already stopped.
    if (_audioIn != nullptr && _audioIn->IsConnected() && !IsStopped()) _audioIn->Inactive();
  }
  return CTransInPlaceFilter::Stop();
}

bool CSoundmergeFilter::isPcmAudio(const CMediaType& mt) {
  return *mt.Type() == MEDIATYPE_Audio && *mt.Subtype() == MEDIASUBTYPE_PCM &&
         *mt.FormatType() == FORMAT_WaveFormatEx;
}

bool CSoundmergeFilter::sameAudioFormat(const CMediaType& a, const CMediaType& b) {
  // Blocks shorter than a WAVEFORMATEX are refused before any field is read.
  if (a.Format() == nullptr || b.Format() == nullptr || a.FormatLength() < sizeof(WAVEFORMATEX) ||
      b.FormatLength() < sizeof(WAVEFORMATEX))
    return false;
  const WAVEFORMATEX x = waveFormatOf(a);
  const WAVEFORMATEX y = waveFormatOf(b);
  // The tag, channels, rate and bits must match; block alignment is not compared.
  return x.wFormatTag == WAVE_FORMAT_PCM && y.wFormatTag == WAVE_FORMAT_PCM && x.nChannels == y.nChannels &&
         x.nSamplesPerSec == y.nSamplesPerSec && x.wBitsPerSample == y.wBitsPerSample;
}

HRESULT CSoundmergeFilter::CheckInputType(const CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  // Mirrors the second pin's check, so either input may be connected first.
  const bool accepted = _audioIn != nullptr && _audioIn->IsConnected()
                            ? sameAudioFormat(*mt, _audioIn->CurrentMediaType())
                            : isPcmAudio(*mt);
  return accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

void CSoundmergeFilter::queue(const BYTE* data, uint32_t length, const CSoundmergeInputPin& pin) {
  for (;;) {
    {
      std::lock_guard lock(_lock);
      // A sample larger than the ring can never be queued: drop it at once.
      if (length > _ring.getCapacity()) return;
      // A write without overwrite fails while fewer than length bytes are free; the lock is
      // released before sleeping, so Transform can read and free room.
      if (_ring.write(data, length, false)) return;
    }
    if (!_running || pin.IsFlushing()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

HRESULT CSoundmergeFilter::Transform(IMediaSample* sample) {
  BYTE* data = nullptr;
  const LONG signedLength = sample->GetActualDataLength();
  if (FAILED(sample->GetPointer(&data)) || signedLength <= 0) return S_OK;
  const auto length = static_cast<uint32_t>(signedLength);
  // The scratch buffer only grows, and is used by the streaming thread alone.
  if (_scratch.size() < length) _scratch.resize(length);
  {
    std::lock_guard lock(_lock);
    // Unless a whole buffer's length is queued, nothing is taken and the buffer passes unmixed.
    // For example, a 176400-byte buffer against 100000 queued bytes.
    if (!_ring.read(_scratch.data(), length)) return S_OK;
  }
  const WAVEFORMATEX format = waveFormatOf(m_pInput->CurrentMediaType());
  soundmerge::mixPcm(format.wBitsPerSample, data, _scratch.data(), length);
  _lastMixTime = nowMs();
  // Example: 44100 Hz with 176400-byte buffers and a block alignment of 4 gives 62 ms.
  _mixHoldTime = soundmerge::mixHoldTime(format.nSamplesPerSec, length, format.nBlockAlign);
  return S_OK;
}

HRESULT CSoundmergeFilter::getBufferSize(uint32_t* bytes) {
  std::lock_guard lock(_lock);
  *bytes = _ring.getCapacity();
  return S_OK;
}

HRESULT CSoundmergeFilter::setBufferSize(uint32_t bytes) {
  std::lock_guard lock(_lock);
  // A failed resize keeps the old ring and leaves the settings clean.
  if (_ring.resize(bytes)) SetDirty(true);
  return S_OK;
}

HRESULT CSoundmergeFilter::isMixing(bool* mixing) {
  const uint32_t since = nowMs() - _lastMixTime.load(std::memory_order_relaxed);
  *mixing = uint64_t{since} < uint64_t{_mixHoldTime.load(std::memory_order_relaxed)} + kMixingGrace;
  return S_OK;
}

HRESULT CSoundmergeFilter::GetClassID(CLSID* clsid) { return CTransInPlaceFilter::GetClassID(clsid); }

HRESULT CSoundmergeFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {}); }

HRESULT CSoundmergeFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_lock);
  return platform::com::writeLE(stream, _ring.getCapacity());
}

HRESULT CSoundmergeFilter::ReadFromStream(IStream* stream) {
  uint32_t capacity = 0;
  const HRESULT hr = platform::com::readLE(stream, &capacity);
  if (FAILED(hr)) return hr;
  std::lock_guard lock(_lock);
  // Capped, so 0xFFFFFFFF loads as 32u << 20 = 33554432 bytes; a failed allocation gives
  // E_OUTOFMEMORY and keeps the old ring.
  return _ring.resize(std::min(capacity, kMaxSavedBufferSize)) ? S_OK : E_OUTOFMEMORY;
}
