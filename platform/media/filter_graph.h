// The filter graph (CLSID_FilterGraph): the filters of one graph, their
// connections (direct and by intelligent connect), the run state, the event
// queue and the graph's reference clock; IVideoWindow and IBasicVideo are
// answered by the video renderer in the graph, IMediaSeeking and
// IMediaPosition by the renderers.
//
// Threading: the owner's threads call the builder and control methods; they
// serialise on _graphLock, which is never taken by a method that a filter
// calls from its streaming or worker threads (the event sink, the clock).
// Lock order: _graphLock, then _completionLock, then the event queue's lock.
// Filters are called with _graphLock held; a filter must not call back into
// the builder or control methods from another thread while one of them waits.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "com_object.h"
#include "com_ptr.h"
#include "graph_clock.h"
#include "graph_seeking.h"
#include "graph_video.h"
#include "media_event_queue.h"
#include "graph_interfaces.h"

namespace platform::media {

class FilterGraph : public com::ComObject<IGraphBuilder, IMediaControl, IMediaEventEx, IMediaEventSink> {
 public:
  FilterGraph();

  // IFilterGraph
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT EnumFilters(IEnumFilters** result) override;
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
  HRESULT Reconnect(IPin* pin) override;
  HRESULT Disconnect(IPin* pin) override;
  HRESULT SetDefaultSyncSource() override;
  // IGraphBuilder
  HRESULT Connect(IPin* output, IPin* input) override;
  HRESULT Render(IPin* output) override;
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) override;

  // IMediaControl
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG timeoutMs, OAFilterState* state) override;

  // IMediaEvent, IMediaEventEx
  HRESULT GetEventHandle(OAEVENT* handle) override;
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override;
  HRESULT CancelDefaultHandling(LONG code) override;
  HRESULT RestoreDefaultHandling(LONG code) override;
  HRESULT WaitForCompletion(LONG timeoutMs, LONG* code) override;
  HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;

  // IMediaEventSink
  HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

  // The graph's filters, downstream first (renderers before their sources).
  std::vector<com::ComPtr<IBaseFilter>> filtersDownstreamFirst();
  // The graph's filters in the order they were added.
  std::vector<com::ComPtr<IBaseFilter>> filters();
  // The filters with input pins and no output pin, downstream first.
  std::vector<com::ComPtr<IBaseFilter>> renderers();

 protected:
  ~FilterGraph() override;
  void* queryOtherInterface(REFIID riid) override;

 private:
  struct Entry {
    com::ComPtr<IBaseFilter> filter;
    std::u16string name;
  };
  // Run states of the graph:
  //   Stopped -> Paused (Pause), Stopped -> Running (Run pauses first),
  //   Paused -> Running, Running -> Paused, Paused/Running -> Stopped.
  enum class State { Stopped, Paused, Running };

  bool contains(IBaseFilter* filter) const;  // with _graphLock
  bool pinInGraph(IPin* pin) const;          // with _graphLock
  std::u16string uniqueName(std::u16string base) const;
  HRESULT disconnectFilter(IBaseFilter* filter);
  HRESULT pauseFilters();
  HRESULT runFilters();
  void stopFilters();
  void resetCompletion();

  std::recursive_mutex _graphLock;
  std::vector<Entry> _entries;      // guarded by _graphLock
  State _state = State::Stopped;    // guarded by _graphLock
  REFERENCE_TIME _streamStart = 0;  // clock time of stream time 0; guarded by _graphLock
  REFERENCE_TIME _pausedAt = 0;     // clock time of the last pause while running; guarded by _graphLock
  bool _everRun = false;            // guarded by _graphLock; false until the first run after a stop
  com::ComPtr<GraphClock> _clock;   // set once

  MediaEventQueue _events;
  std::mutex _completionLock;
  std::set<LONG> _defaultCancelled;     // guarded by _completionLock
  unsigned _renderers = 0;              // guarded by _completionLock
  std::set<LONG_PTR> _completed;        // renderers that completed; guarded by _completionLock
  unsigned _anonymousCompletions = 0;   // completions naming no filter; guarded by _completionLock
  bool _completionPosted = false;       // guarded by _completionLock

  GraphVideo _video;
  GraphSeeking _seeking;
};

}  // namespace platform::media
