/*
 * Forwards IMediaSeeking and IMediaPosition calls to the peer of the owner's input pin. The peer
 * is looked up on every call, and both the peer and its interface are released before returning.
 * Two macros give each forwarded method the same shape: fetch the interface, answer E_NOTIMPL when
 * it is absent, call it, release it and return its HRESULT. CRendererPosPassThru overrides only
 * the current-position getters. It answers from the last media time its renderer registered, or
 * from the stop position recorded at end of stream, and forwards when nothing is recorded. A mutex
 * guards that record, which the streaming thread writes and any caller may read.
 */
#include "pos_pass_thru.h"

namespace {
// REFERENCE_TIME counts 100-nanosecond units, so one second is ten million of them.
constexpr double kUnitsPerSecond = 1e7;
}

CPosPassThru::CPosPassThru(const char*, IUnknown* owner, HRESULT* phr, IPin* pin) : _owner(owner), _pin(pin) {
  // A null owner or pin is reported only when phr is given; otherwise phr is left untouched.
  if (phr != nullptr && (owner == nullptr || pin == nullptr)) *phr = E_POINTER;
}

HRESULT CPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // Only the two seeking interfaces answer here; anything else, IUnknown included, is left to the
  // owner's own query.
  if (riid == IID_IMediaSeeking) {
    *ppv = static_cast<IMediaSeeking*>(this);
  } else if (riid == IID_IMediaPosition) {
    *ppv = static_cast<IMediaPosition*>(this);
  } else {
    return E_NOINTERFACE;
  }
  // The reference goes to the owner, because AddRef forwards there.
  AddRef();
  return S_OK;
}

IMediaSeeking* CPosPassThru::upstreamSeeking() {
  IPin* peer = nullptr;
  // ConnectedTo hands back a referenced peer, which is released right after the query. Looking it
  // up on each call follows reconnections without any notice.
  if (FAILED(_pin->ConnectedTo(&peer)) || peer == nullptr) return nullptr;
  IMediaSeeking* seeking = nullptr;
  if (FAILED(peer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) seeking = nullptr;
  peer->Release();
  return seeking;
}

IMediaPosition* CPosPassThru::upstreamPosition() {
  IPin* peer = nullptr;
  if (FAILED(_pin->ConnectedTo(&peer)) || peer == nullptr) return nullptr;
  IMediaPosition* position = nullptr;
  if (FAILED(peer->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)))) position = nullptr;
  peer->Release();
  return position;
}

// Calls `call` on the upstream interface, E_NOTIMPL without one.
#define VZ_PASS_SEEKING(call)                              \
  IMediaSeeking* up = upstreamSeeking();                   \
  if (up == nullptr) return E_NOTIMPL;                     \
  const HRESULT hr = up->call;                             \
  up->Release();                                           \
  return hr

#define VZ_PASS_POSITION(call)                             \
  IMediaPosition* up = upstreamPosition();                 \
  if (up == nullptr) return E_NOTIMPL;                     \
  const HRESULT hr = up->call;                             \
  up->Release();                                           \
  return hr

// Each macro declares locals and returns, so it must form the whole body of the method that uses
// it.
HRESULT CPosPassThru::GetCapabilities(DWORD* capabilities) { VZ_PASS_SEEKING(GetCapabilities(capabilities)); }
HRESULT CPosPassThru::GetDuration(LONGLONG* duration) { VZ_PASS_SEEKING(GetDuration(duration)); }
HRESULT CPosPassThru::GetStopPosition(LONGLONG* stop) { VZ_PASS_SEEKING(GetStopPosition(stop)); }
HRESULT CPosPassThru::GetCurrentPosition(LONGLONG* current) { VZ_PASS_SEEKING(GetCurrentPosition(current)); }
HRESULT CPosPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  VZ_PASS_SEEKING(SetPositions(current, currentFlags, stop, stopFlags));
}
HRESULT CPosPassThru::GetPositions(LONGLONG* current, LONGLONG* stop) { VZ_PASS_SEEKING(GetPositions(current, stop)); }
HRESULT CPosPassThru::SetRate(double rate) { VZ_PASS_SEEKING(SetRate(rate)); }
HRESULT CPosPassThru::GetRate(double* rate) { VZ_PASS_SEEKING(GetRate(rate)); }

HRESULT CPosPassThru::get_Duration(REFTIME* length) { VZ_PASS_POSITION(get_Duration(length)); }
HRESULT CPosPassThru::put_CurrentPosition(REFTIME time) { VZ_PASS_POSITION(put_CurrentPosition(time)); }
HRESULT CPosPassThru::get_CurrentPosition(REFTIME* time) { VZ_PASS_POSITION(get_CurrentPosition(time)); }
HRESULT CPosPassThru::get_StopTime(REFTIME* time) { VZ_PASS_POSITION(get_StopTime(time)); }
HRESULT CPosPassThru::put_StopTime(REFTIME time) { VZ_PASS_POSITION(put_StopTime(time)); }
HRESULT CPosPassThru::put_Rate(double rate) { VZ_PASS_POSITION(put_Rate(rate)); }
HRESULT CPosPassThru::get_Rate(double* rate) { VZ_PASS_POSITION(get_Rate(rate)); }

#undef VZ_PASS_SEEKING
#undef VZ_PASS_POSITION

CRendererPosPassThru::CRendererPosPassThru(const char* name, IUnknown* owner, HRESULT* phr, IPin* pin)
    : CPosPassThru(name, owner, phr, pin) {}

HRESULT CRendererPosPassThru::RegisterMediaTime(IMediaSample* sample) {
  LONGLONG start = 0, stop = 0;
  // Any result other than S_OK, S_FALSE included, counts as no media time.
  if (sample->GetMediaTime(&start, &stop) != S_OK) {
    // Without media times the stream times stand in.
    if (FAILED(sample->GetTime(&start, &stop))) return S_FALSE;
  }
  return RegisterMediaTime(start, stop);
}

HRESULT CRendererPosPassThru::RegisterMediaTime(LONGLONG start, LONGLONG stop) {
  std::lock_guard lock(_mutex);
  _haveTime = true;
  _start = start;
  _stop = stop;
  return S_OK;
}

HRESULT CRendererPosPassThru::ResetMediaTime() {
  std::lock_guard lock(_mutex);
  _haveTime = false;
  return S_OK;
}

HRESULT CRendererPosPassThru::EOS() {
  LONGLONG stop = 0;
  // The stop position is fetched upstream before the lock is taken, so _mutex is not held across
  // the peer's call.
  const bool known = SUCCEEDED(CPosPassThru::GetStopPosition(&stop));
  std::lock_guard lock(_mutex);
  if (known) {
    _haveTime = true;
    // Start and stop both become the stop, so the current position reads as the end. If upstream
    // gives no stop, the old record stays.
    _start = _stop = stop;
  }
  return S_OK;
}

HRESULT CRendererPosPassThru::GetCurrentPosition(LONGLONG* current) {
  if (current == nullptr) return E_POINTER;
  {
    std::lock_guard lock(_mutex);
    // The recorded start takes priority. The fallback below is CPosPassThru's own version, so this
    // override is not entered again.
    if (_haveTime) {
      *current = _start;
      return S_OK;
    }
  }
  return CPosPassThru::GetCurrentPosition(current);
}

HRESULT CRendererPosPassThru::get_CurrentPosition(REFTIME* time) {
  if (time == nullptr) return E_POINTER;
  LONGLONG current = 0;
  // Calls the override, so a recorded time is used when there is one. Example: 25,000,000 units
  // become 2.5 seconds.
  const HRESULT hr = GetCurrentPosition(&current);
  if (FAILED(hr)) return hr;
  *time = static_cast<double>(current) / kUnitsPerSecond;
  return S_OK;
}
