/*
 * The output pin carries exactly the connected input's current type and proposes it as its only
 * type. Its samples are delivered by the input pin, not produced here. Seeking requests go to a
 * position pass-through toward the pair's input, made on the first request. Its id follows all the
 * inputs' ids, so every input comes before every output. breakConnection drops the link at both
 * ends.
 */
#include "CLoudplotOutputPin.h"

#include <cstring>

#include "CLoudplotFilter.h"
#include "CLoudplotInputPin.h"
#include "pos_pass_thru.h"

CLoudplotOutputPin::CLoudplotOutputPin(CLoudplotFilter* filter, std::shared_ptr<LoudplotPair> pair,
                                       const std::u16string& name, HRESULT* phr)
    : CBaseOutputPin("Loudplot output", filter, &filter->_filterLock, phr, name.c_str()),
      _owner(filter),
      _pair(std::move(pair)) {}

CLoudplotOutputPin::~CLoudplotOutputPin() = default;

HRESULT CLoudplotOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMediaSeeking || riid == IID_IMediaPosition) {
    if (ppv == nullptr) return E_POINTER;
    CAutoLock lock(m_pLock);
    // The pass-through is made lazily under the filter lock; on failure it stays null, so a later
    // query tries again.
    if (_position == nullptr) {
      HRESULT hr = S_OK;
      _position.reset(new (std::nothrow)
                          CPosPassThru("Loudplot position", static_cast<IPin*>(this), &hr, static_cast<IPin*>(_pair->input)));
      if (_position == nullptr) return E_OUTOFMEMORY;
      if (FAILED(hr)) {
        _position.reset();
        return hr;
      }
    }
    return _position->NonDelegatingQueryInterface(riid, ppv);
  }
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

std::u16string CLoudplotOutputPin::Id() const {
  CAutoLock lock(m_pLock);
  const int index = _pair->index;
  // With three pairs, the output of pair 0 gets "3" and pair 2 gets "5"; a removed pair gives
  // "-1".
  const std::string text = std::to_string(index < 0 ? -1 : static_cast<int>(_owner->_pairs.size()) + index);
  return std::u16string(text.begin(), text.end());
}

HRESULT CLoudplotOutputPin::CheckMediaType(const CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  // An unconnected input accepts nothing; otherwise only its exact current type is accepted.
  if (!_pair->input->IsConnected() || !(*mt == _pair->input->CurrentMediaType())) return E_INVALIDARG;
  return S_OK;
}

HRESULT CLoudplotOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  CAutoLock lock(m_pLock);
  // At most one type is offered, so a free pair's output offers none.
  if (position > 0 || !_pair->input->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return mt->Set(_pair->input->CurrentMediaType());
}

HRESULT CLoudplotOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  WAVEFORMATEX format{};
  const CMediaType& in = _pair->input->CurrentMediaType();
  // At most the struct's size is copied into a zeroed WAVEFORMATEX; a short format block leaves
  // nAvgBytesPerSec at 0.
  if (in.Format() != nullptr) std::memcpy(&format, in.Format(), std::min<size_t>(in.FormatLength(), sizeof format));
  // The rate is held within LONG; 44100 Hz, stereo, 16-bit gives 176400 bytes.
  const LONG second = static_cast<LONG>(std::min<DWORD>(format.nAvgBytesPerSec, 0x7FFFFFFF));
  request->cBuffers = 1;
  request->cbBuffer = second;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  // The allocator must grant at least one buffer of a full second.
  return actual.cBuffers < 1 || actual.cbBuffer < second ? E_FAIL : S_OK;
}

HRESULT CLoudplotOutputPin::Notify(IBaseFilter*, Quality) { return S_FALSE; }

void CLoudplotOutputPin::breakConnection() {
  if (!IsConnected()) return;
  // The peer is told to disconnect first, then this side drops its own link.
  GetConnected()->Disconnect();
  DisconnectInternal();
}
