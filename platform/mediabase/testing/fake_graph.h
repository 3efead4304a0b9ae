// A minimal graph for tests: filters join it, pins connect directly, and
// the events filters raise are recorded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "graph_interfaces.h"
#include "unknown_base.h"

namespace platform::mediabase::testing {

struct GraphEvent {
  LONG code;
  LONG_PTR param1;
  LONG_PTR param2;
};

class CFakeGraph : public CUnknown, public IFilterGraph, public IMediaEventSink {
 public:
  CFakeGraph();
  ~CFakeGraph() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IFilterGraph: AddFilter joins (holds a reference), RemoveFilter
  // disconnects the filter's pins and leaves;
  // ConnectDirect connects the two pins; Reconnect is counted.
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT EnumFilters(IEnumFilters** filters) override;
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt) override;
  HRESULT Reconnect(IPin* pin) override;
  HRESULT Disconnect(IPin* pin) override;
  HRESULT SetDefaultSyncSource() override { return S_OK; }

  // IMediaEventSink: records the event.
  HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

  std::vector<GraphEvent> events() const;
  // Waits for an event of `code`; false on time-out.
  bool waitForEvent(LONG code, std::chrono::milliseconds timeout) const;
  int reconnects() const { return _reconnects; }

  // Disconnects and leaves every filter (their Release follows).
  void clear();
  // Stops the running filters, in this order, on a thread of its own, then
  // clear()s; false when they did not stop within `limit`.
  bool stopThenClear(std::initializer_list<IBaseFilter*> running,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  mutable std::mutex _mutex;
  mutable std::condition_variable _cv;
  std::vector<GraphEvent> _events;     // guarded by _mutex
  std::vector<IBaseFilter*> _filters;  // references
  int _reconnects = 0;
};

}  // namespace platform::mediabase::testing
