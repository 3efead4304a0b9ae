#include "COutfluxFilter.h"

#include "filter_factory.h"
#include "outflux_pages.h"
#include "runtime.h"

COutfluxFilter::COutfluxFilter(HRESULT* phr)
    : CBaseRenderer(CLSID_Outflux, "Outflux", nullptr, phr, u"Input") {}

HRESULT COutfluxFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IvzOutflux) return GetInterface(static_cast<IvzOutflux*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT COutfluxFilter::CheckMediaType(const CMediaType* mt) {
  return mt == nullptr ? E_POINTER : checkInputType(*mt);
}

HRESULT COutfluxFilter::SetMediaType(const CMediaType* mt) {
  setInputType(mt);
  return S_OK;
}

HRESULT COutfluxFilter::BreakConnect() {
  setInputType(nullptr);
  return S_OK;
}

HRESULT COutfluxFilter::DoRenderSample(IMediaSample* sample) { return render(sample); }

// The sequence and the statistics restart before the base renderer runs: a
// sample rendered at once would else be waited for (onRun waits until the
// queue is idle, which after a stop it is), at a low rate for long.
HRESULT COutfluxFilter::Run(REFERENCE_TIME start) {
  resumeSending();
  onRun();
  return CBaseRenderer::Run(start);
}

// The base renderer's Stop waits for a render in progress, which may wait for the
// send queue: the sample being sent is cut short first, and no later render
// takes the queue again until the next run.
HRESULT COutfluxFilter::Stop() {
  haltSending();
  const HRESULT hr = CBaseRenderer::Stop();
  if (SUCCEEDED(hr)) onStop();
  return hr;
}

HRESULT COutfluxFilter::GetPages(CAUUID* pages) {
  return platform::com::pageList(
      pages, {CLSID_OutfluxComProp, CLSID_OutfluxMediaProp, CLSID_OutfluxFrameProp, CLSID_OutfluxUserProp});
}

namespace {

const platform::com::ClassEntry kClasses[] = {
    {"Outflux", CLSID_Outflux, &platform::mediabase::createInstance<COutfluxFilter>},
    {"OutfluxComProp", CLSID_OutfluxComProp, &createOutfluxComPage},
    {"OutfluxMediaProp", CLSID_OutfluxMediaProp, &createOutfluxMediaPage},
    {"OutfluxFrameProp", CLSID_OutfluxFrameProp, &createOutfluxFramePage},
    {"OutfluxUserProp", CLSID_OutfluxUserProp, &createOutfluxUserPage},
};

}  // namespace

std::span<const platform::com::ClassEntry> outfluxClasses() { return kClasses; }

std::span<const platform::com::FilterInfo> outfluxFilters() {
  static const platform::com::FilterInfo filters[] = {
      {CLSID_Outflux, "Kestova Multicast Sender", 0x200000,
       {{"Input", false, false, false, false, GUID_NULL, "", {{GUID_NULL, GUID_NULL}}}}}};
  return filters;
}
