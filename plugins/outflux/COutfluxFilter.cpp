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

HRESULT COutfluxFilter::Run(REFERENCE_TIME start) {
  const HRESULT hr = CBaseRenderer::Run(start);
  if (SUCCEEDED(hr)) onRun();
  return hr;
}

// The base renderer's Stop waits for a render in progress, which may wait for the
// send queue: the sample being sent is cut short first.
HRESULT COutfluxFilter::Stop() {
  cancelSending();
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
