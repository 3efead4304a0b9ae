// COutfluxFilter: the multicast sender filter. A renderer whose one input pin
// "Input" takes any type the accepted preset allows; every sample whose time
// has come is sent as one media sample message (OutfluxSender). Answers
// IvzOutflux, IPersistStream, ISpecifyPropertyPages and what the base
// renderer answers (IMediaPosition and IMediaSeeking through its position
// pass-through).
//
// Locks: the base renderer holds m_RendererLock across DoRenderSample, which
// takes the filter lock (OutfluxSender); Run and Stop take the filter lock
// after the base's state change.
#pragma once

#include "base_renderer.h"
#include "module.h"
#include "outflux_sender.h"
#include "persist_stream.h"
#include "property_page.h"

class COutfluxFilter final : public CBaseRenderer,
                             public OutfluxSender,
                             public CPersistStream,
                             public ISpecifyPropertyPages {
 public:
  explicit COutfluxFilter(HRESULT* phr);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT GetClassID(CLSID* clsid) override { return CBaseRenderer::GetClassID(clsid); }

  // CBaseRenderer
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT BreakConnect() override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT Stop() override;

  // ISpecifyPropertyPages
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  // CPersistStream
  HRESULT WriteToStream(IStream* stream) override { return saveBody(stream); }
  HRESULT ReadFromStream(IStream* stream) override { return loadBody(stream); }
  int SizeMax() override { return kBodyMax; }
  DWORD GetSoftwareVersion() override { return kVersion; }
};

// The plug-in's classes and filter entry.
std::span<const platform::com::ClassEntry> outfluxClasses();
std::span<const platform::com::FilterInfo> outfluxFilters();
