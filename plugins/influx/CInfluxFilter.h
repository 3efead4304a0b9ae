// CInfluxFilter: the multicast receiver filter, a live source with one output
// pin "Out" (InfluxStream). Receiving runs on the message receiver's thread in
// every graph state (InfluxReceiver); the pin's streaming thread delivers the
// queued samples. Answers IvzInflux, IPersistStream, ISpecifyPropertyPages and
// what the base source filter answers.
//
// Locks: the filter-state lock (m_cStateLock) is taken before the filter lock
// (Run, Stop); the receive callback takes the filter lock and, apart from it,
// the state lock to post the reconnect event.
#pragma once

#include <atomic>

#include "influx_receiver.h"
#include "module.h"
#include "persist_stream.h"
#include "property_page.h"
#include "source.h"
#include "source_stream.h"

class CInfluxFilter;

class InfluxStream final : public CSourceStream {
 public:
  InfluxStream(HRESULT* phr, CInfluxFilter* filter);

  using CSourceStream::GetMediaType;
  HRESULT GetMediaType(CMediaType* mt) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  // Quality messages from downstream are accepted and ignored.
  HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

 protected:
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadCreate() override;
  // An empty delivery asks for the next buffer instead of ending the stream.
  bool EndsStream(HRESULT) override { return false; }

 private:
  CInfluxFilter* _owner;
};

class CInfluxFilter final : public CSource,
                            public InfluxReceiver,
                            public CPersistStream,
                            public ISpecifyPropertyPages {
 public:
  explicit CInfluxFilter(HRESULT* phr);
  ~CInfluxFilter() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT GetClassID(CLSID* clsid) override { return CSource::GetClassID(clsid); }

  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT Stop() override;
  // A paused live source cannot cue: VFW_S_CANT_CUE.
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;

  // ISpecifyPropertyPages
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  bool isOutputConnected() override { return _outputConnected.load(); }
  void requestReconnect() override;

  HRESULT WriteToStream(IStream* stream) override { return saveBody(stream); }
  HRESULT ReadFromStream(IStream* stream) override { return loadBody(stream); }
  int SizeMax() override;
  DWORD GetSoftwareVersion() override { return kVersion; }

 private:
  friend class InfluxStream;
  std::atomic<bool> _outputConnected{false};
};

std::span<const platform::com::ClassEntry> influxClasses();
std::span<const platform::com::FilterInfo> influxFilters();
