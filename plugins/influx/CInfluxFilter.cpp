/*
 * Implements the multicast receiver's output pin and filter, mostly by forwarding to the
 * InfluxReceiver base. The pin takes its offered type from the filter, checks types against it,
 * sizes one buffer from the connected type, and hands each buffer to deliver on the streaming
 * thread. An atomic flag records the connection for isOutputConnected. Run and Stop wrap the base
 * source's transitions with onRun and onStop under m_pLock.
 */
#include "CInfluxFilter.h"

#include <algorithm>

#include "filter_factory.h"
#include "influx_pages.h"
#include "runtime.h"

InfluxStream::InfluxStream(HRESULT* phr, CInfluxFilter* filter)
    : CSourceStream("InfluxStream", phr, filter, u"Out"), _owner(filter) {}

HRESULT InfluxStream::GetMediaType(CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  OwnedMediaType offered;
  // If the receiver has no type to offer, its error is returned and mt is left alone.
  const HRESULT hr = _owner->offeredType(&offered);
  if (FAILED(hr)) return hr;
  return mt->Set(offered.get());
}

HRESULT InfluxStream::CheckMediaType(const CMediaType* mt) {
  return mt == nullptr ? E_POINTER : _owner->checkType(*mt);
}

// One buffer is requested, sized by bufferSizeFor and capped at 0x7FFFFFFF to fit the signed LONG;
// the allocator's answer is refused if it grants fewer bytes or no buffer.
HRESULT InfluxStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES wanted = *request;
  wanted.cBuffers = 1;
  wanted.cbBuffer = static_cast<LONG>(std::min<ULONG>(InfluxReceiver::bufferSizeFor(m_mt), 0x7FFFFFFF));
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < wanted.cbBuffer || actual.cBuffers < 1 ? E_FAIL : S_OK;
}

HRESULT InfluxStream::CompleteConnect(IPin* receivePin) {
  // onConnected runs before the base completes, and the flag is set only on success, so a failed
  // connection leaves isOutputConnected false.
  _owner->onConnected();
  const HRESULT hr = CSourceStream::CompleteConnect(receivePin);
  if (SUCCEEDED(hr)) _owner->_outputConnected.store(true);
  return hr;
}

HRESULT InfluxStream::BreakConnect() {
  // The flag is already false while the base tears the connection down.
  _owner->_outputConnected.store(false);
  return CSourceStream::BreakConnect();
}

HRESULT InfluxStream::FillBuffer(IMediaSample* sample) { return _owner->deliver(sample); }

HRESULT InfluxStream::OnThreadCreate() {
  // Each start of the streaming thread notifies the receiver, and the thread always goes on.
  _owner->onStreamStart();
  return S_OK;
}

CInfluxFilter::CInfluxFilter(HRESULT* phr) : CSource("Influx", nullptr, CLSID_Influx, phr) {
  HRESULT hr = S_OK;
  auto* pin = new (std::nothrow) InfluxStream(&hr, this);  // owned by CSource
  if (pin == nullptr) hr = E_OUTOFMEMORY;
  // A failed allocation or pin constructor is reported through phr; on success phr is left
  // untouched.
  if (FAILED(hr) && phr != nullptr) *phr = hr;
}

// shutdown runs here, in the derived destructor, before any base class is destroyed.
CInfluxFilter::~CInfluxFilter() { shutdown(); }

HRESULT CInfluxFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IvzInflux) return GetInterface(static_cast<IvzInflux*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CInfluxFilter::Run(REFERENCE_TIME start) {
  CAutoLock state(m_pLock);
  const HRESULT hr = CSource::Run(start);
  // onRun is called only once the base source has actually started.
  if (SUCCEEDED(hr)) onRun();
  return hr;
}

HRESULT CInfluxFilter::Stop() {
  CAutoLock state(m_pLock);
  // Going first lets a blocked delivery return before the base Stop halts the pin's thread, which
  // in the other order could wait on it.
  onStop();  // wakes a delivery waiting for samples
  return CSource::Stop();
}

HRESULT CInfluxFilter::GetState(DWORD msTimeout, FILTER_STATE* state) {
  const HRESULT hr = CSource::GetState(msTimeout, state);
  // A successful Paused answer is replaced by VFW_S_CANT_CUE; other states keep the base result.
  if (SUCCEEDED(hr) && state != nullptr && *state == State_Paused) return VFW_S_CANT_CUE;
  return hr;
}

void CInfluxFilter::requestReconnect() {
  CAutoLock state(m_pLock);
  IFilterGraph* graph = GetFilterGraph();
  // Without a graph nothing is posted; otherwise the event carries the graph and this filter as
  // its two parameters.
  if (graph == nullptr) return;
  NotifyEvent(EC_INFLUX_RECONNECT, reinterpret_cast<LONG_PTR>(graph),
              reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
}

// Announces the larger of kBodyMax and the current body size, so a body grown past kBodyMax still
// fits.
int CInfluxFilter::SizeMax() { return static_cast<int>(std::max<uint32_t>(kBodyMax, bodySize())); }

HRESULT CInfluxFilter::GetPages(CAUUID* pages) {
  return platform::com::pageList(pages, {CLSID_InfluxComProp, CLSID_InfluxMediaProp, CLSID_InfluxFrameProp,
                                         CLSID_InfluxRejectProp, CLSID_InfluxAddInfoProp});
}

namespace {

const platform::com::ClassEntry kClasses[] = {
    {"Influx", CLSID_Influx, &platform::mediabase::createInstance<CInfluxFilter>},
    {"InfluxComProp", CLSID_InfluxComProp, &createInfluxComPage},
    {"InfluxMediaProp", CLSID_InfluxMediaProp, &createInfluxMediaPage},
    {"InfluxFrameProp", CLSID_InfluxFrameProp, &createInfluxFramePage},
    {"InfluxRejectProp", CLSID_InfluxRejectProp, &createInfluxRejectPage},
    {"InfluxAddInfoProp", CLSID_InfluxAddInfoProp, &createInfluxAddInfoPage},
};

}  // namespace

std::span<const platform::com::ClassEntry> influxClasses() { return kClasses; }

std::span<const platform::com::FilterInfo> influxFilters() {
  static const platform::com::FilterInfo filters[] = {
      {CLSID_Influx, "Kestova Multicast Receiver", 0x200000,
       {{"Out", false, true, false, false, GUID_NULL, "", {{GUID_NULL, GUID_NULL}}}}}};
  return filters;
}
