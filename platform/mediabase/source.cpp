/*
 * Keeps a source filter's pins as a vector of CSourceStream pointers that the streams add and
 * remove themselves; the pin count and pin lookup read that vector under the filter lock.
 */
#include "source.h"

#include <algorithm>

#include "log.h"
#include "source_stream.h"

CSource::CSource(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* phr)
    : CBaseFilter(name, outer, &m_cStateLock, clsid) {
  if (phr != nullptr && FAILED(*phr)) return;
}

CSource::CSource(const char* name, IUnknown* outer, REFCLSID clsid, CCritSec* lock, HRESULT*)
    : CBaseFilter(name, outer, lock, clsid) {}

CSource::~CSource() {
  // Each stream's destructor removes itself from the list.
  while (!m_paStreams.empty()) delete m_paStreams.back();
}

int CSource::GetPinCount() {
  CAutoLock lock(m_pLock);
  return static_cast<int>(m_paStreams.size());
}

CBasePin* CSource::GetPin(int n) {
  CAutoLock lock(m_pLock);
  if (n < 0 || n >= static_cast<int>(m_paStreams.size())) return nullptr;
  return m_paStreams[static_cast<std::size_t>(n)];
}

HRESULT CSource::AddPin(CSourceStream* stream) {
  CAutoLock lock(m_pLock);
  try {
    // push_back can throw while growing; that becomes E_OUTOFMEMORY and leaves the vector
    // unchanged.
    m_paStreams.push_back(stream);
  } catch (...) {
    platform::log::caught("CSource::AddPin");
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* stream) {
  CAutoLock lock(m_pLock);
  const auto it = std::find(m_paStreams.begin(), m_paStreams.end(), stream);
  // A stream not in the list gives S_FALSE and changes nothing.
  if (it == m_paStreams.end()) return S_FALSE;
  m_paStreams.erase(it);
  return S_OK;
}
