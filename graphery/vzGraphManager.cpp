/*
 * Drives one filter graph. initialize creates it, queries its interfaces and starts a thread that
 * forwards stream-complete and reconnect events to the status callback. Run-state changes go
 * through changeState, which trusts only what GetState reports. connectFilterIndirect snapshots
 * the graph's filters before Connect, so that the filters it inserted can be found by walking
 * downstream and reported. shutdown stops the thread before releasing the interfaces it reads.
 */
#include "vzGraphManager.h"

#include <poll.h>

#include <algorithm>
#include <set>
#include <vector>

#include "koThread.h"
#include "media_classes.h"
#include "src/com_helpers.h"

using graphery::safeRelease;

namespace {

// GetState waits up to this many milliseconds for a state change to finish before answering that
// it is still in progress.
constexpr LONG kStateTimeoutMs = 100000;
constexpr LONG kReconnectRequest = 0x8001;  // EC_USER + 1

// Fills out with the interface named by I::iid; true only when the call succeeds and yields a
// non-null pointer.
template <typename I>
bool query(IUnknown* object, I*& out) {
  return SUCCEEDED(object->QueryInterface(I::iid, reinterpret_cast<void**>(&out))) && out;
}

// The filters downstream of `pin`'s peer owner, collected depth first
// (upstream first) while they are new to the graph; stops at `down`.
void collectInserted(IPin* output, IBaseFilter* down, const std::set<IBaseFilter*>& before,
                     std::vector<IBaseFilter*>& found, bool& reachedDown) {
  // Example: up feeds a splitter whose two outputs each feed a decoder, and one decoder feeds
  // down. found gets the splitter, then the decoders in pin order, and reachedDown becomes true. A
  // filter already in before or in found ends that branch, so shared filters are listed once.
  IPin* peer = nullptr;
  if (output->ConnectedTo(&peer) != S_OK || !peer) return;
  PIN_INFO info{};
  const bool haveInfo = SUCCEEDED(peer->QueryPinInfo(&info)) && info.pFilter;
  peer->Release();
  if (!haveInfo) return;
  IBaseFilter* filter = info.pFilter;
  bool keep = false;
  if (filter == down) {
    reachedDown = true;
  } else if (!before.count(filter) && std::find(found.begin(), found.end(), filter) == found.end()) {
    found.push_back(filter);  // keeps the reference QueryPinInfo gave
    keep = true;
    IEnumPins* pins = nullptr;
    if (SUCCEEDED(filter->EnumPins(&pins)) && pins) {
      IPin* pin = nullptr;
      while (pins->Next(1, &pin, nullptr) == S_OK && pin) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT)
          collectInserted(pin, down, before, found, reachedDown);
        pin->Release();
      }
      pins->Release();
    }
  }
  if (!keep) filter->Release();
}

std::set<IBaseFilter*> filtersOf(IGraphBuilder* graph) {
  std::set<IBaseFilter*> filters;
  IEnumFilters* list = nullptr;
  if (FAILED(graph->EnumFilters(&list)) || !list) return filters;
  IBaseFilter* filter = nullptr;
  while (list->Next(1, &filter, nullptr) == S_OK && filter) {
    filters.insert(filter);  // compared by address only; the graph holds them
    filter->Release();
  }
  list->Release();
  return filters;
}

// A plain wrapper around a found filter, for the inserted callback.
class FoundFilter : public vzFilter {
 public:
  // Adopts the reference collectInserted kept, so destroying the wrapper releases it.
  explicit FoundFilter(IBaseFilter* filter) : vzFilter(filter) {}
};

}  // namespace

vzGraphManager::vzGraphManager(GraphStatusProc statusProc, void* statusUser, GraphFiltersInsertedProc insertedProc,
                               void* insertedUser)
    : _statusProc(statusProc), _statusUser(statusUser), _insertedProc(insertedProc), _insertedUser(insertedUser) {}

// Owners call shutdown first; this is the fallback when they did not.
vzGraphManager::~vzGraphManager() { shutdown(); }

bool vzGraphManager::initialize(bool) {
  // Each initialize starts from a stopped, settled state, so the first start is not refused.
  _status = StatusStopped;
  _settled = true;
  // The graph classes live in this library's own copy of the runtime.
  platform::media::registerMediaClasses();
  void* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &graph)) || !graph)
    return false;
  _graph = static_cast<IGraphBuilder*>(graph);
  // On failure, the interfaces obtained so far stay in their fields for shutdown to release, and
  // no event thread is started.
  if (!query(_graph, _mediaControl) || !query(_graph, _mediaSeeking) || !query(_graph, _mediaEvent) ||
      !query(_graph, _videoWindow) || !query(_graph, _basicVideo))
    return false;
  // Cancelling the default handling lets every renderer's EC_COMPLETE reach the event queue,
  // rather than one event after all streams end.
  _mediaEvent->CancelDefaultHandling(EC_COMPLETE);
  _run = true;
  _eventThread = new koThread(&vzGraphManager::mediaEventLoopProc, this, false);
  return true;
}

bool vzGraphManager::shutdown() {
  // Clearing _run lets the event loop leave within one 10 ms poll. Waiting for the thread before
  // releasing _mediaEvent keeps the thread off a released interface.
  _run = false;
  if (_eventThread) {
    _eventThread->waitFor(koThreadHandle::Infinite);
    delete _eventThread;
    _eventThread = nullptr;
  }
  safeRelease(_basicVideo);
  safeRelease(_videoWindow);
  safeRelease(_mediaEvent);
  safeRelease(_mediaSeeking);
  safeRelease(_mediaControl);
  safeRelease(_graph);
  return true;
}

unsigned vzGraphManager::mediaEventLoopProc(void* manager) {
  return static_cast<vzGraphManager*>(manager)->mediaEventLoop();
}

unsigned vzGraphManager::mediaEventLoop() {
  OAEVENT handle = 0;
  // Without an event handle the thread ends at once and no status is ever reported.
  if (FAILED(_mediaEvent->GetEventHandle(&handle))) return 0;
  while (_run) {
    pollfd waiter{static_cast<int>(handle), POLLIN, 0};
    // The 10 ms timeout bounds how long a cleared _run goes unnoticed; a timeout or poll error
    // just loops back.
    if (::poll(&waiter, 1, 10) <= 0) continue;
    LONG code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    while (_mediaEvent->GetEvent(&code, &param1, &param2, 0) == S_OK) {
      // Parameters are freed before the callback, so it receives their values only. Events other
      // than completion and the reconnect request are dropped.
      _mediaEvent->FreeEventParams(code, param1, param2);
      if (!_statusProc) continue;
      if (code == EC_COMPLETE)
        _statusProc(GraphStreamComplete, reinterpret_cast<void*>(param1), reinterpret_cast<void*>(param2), _statusUser);
      else if (code == kReconnectRequest)
        _statusProc(GraphReconnectRequest, reinterpret_cast<void*>(param1), reinterpret_cast<void*>(param2),
                    _statusUser);
    }
  }
  return 0;
}

bool vzGraphManager::changeState(int target) {
  // Refused when already settled in the target state; while unsettled, a repeat request goes
  // through. The return codes of Run, Stop and Pause are ignored, and only GetState decides the
  // outcome.
  if (!_mediaControl || (_settled && _status == target)) return false;
  switch (target) {
    case StatusRunning: _mediaControl->Run(); break;
    case StatusStopped: _mediaControl->Stop(); break;
    case StatusPaused: _mediaControl->Pause(); break;
  }
  OAFilterState state = State_Stopped;
  // Example: start from a settled stop, and GetState answers S_OK with State_Running: _status
  // becomes StatusRunning, settled, and true is returned. Had it answered State_Paused, _status
  // would be StatusPaused and false returned, so start may be asked again.
  const HRESULT hr = _mediaControl->GetState(kStateTimeoutMs, &state);
  const FILTER_STATE wanted =
      target == StatusRunning ? State_Running : target == StatusPaused ? State_Paused : State_Stopped;
  if (hr == S_OK) {
    // Record where the graph settled, so a refused change can be asked again.
    _status = state == State_Running ? StatusRunning : state == State_Paused ? StatusPaused : StatusStopped;
    _settled = true;
  } else {
    // Still changing (or unknown): keep the request, and refuse nothing next.
    _status = target;
    _settled = false;
  }
  return hr == S_OK && state == wanted;
}

bool vzGraphManager::start() { return changeState(StatusRunning); }
bool vzGraphManager::stop() { return changeState(StatusStopped); }
bool vzGraphManager::pause() { return changeState(StatusPaused); }

void vzGraphManager::addFilter(const vzFilter* filter) {
  if (!_graph || !filter || !filter->isValid()) return;
  const std::u16string name = graphery::toWide(filter->getName());
  _graph->AddFilter(filter->getBaseFilter(), name.c_str());
}

void vzGraphManager::removeFilter(const vzFilter* filter) {
  if (!_graph || !filter || !filter->isValid()) return;
  IBaseFilter* base = filter->getBaseFilter();
  IEnumPins* pins = nullptr;
  if (SUCCEEDED(base->EnumPins(&pins)) && pins) {
    pins->Reset();
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK && pin) {
      IPin* peer = nullptr;
      if (pin->ConnectedTo(&peer) == S_OK && peer) {
        // Disconnect breaks only the given pin's side, so both ends are disconnected.
        _graph->Disconnect(peer);
        _graph->Disconnect(pin);
      }
      if (peer) peer->Release();
      pin->Release();
    }
    pins->Release();
  }
  _graph->RemoveFilter(base);
}

void vzGraphManager::removeAllFilters() {
  if (!_graph) return;
  IEnumFilters* list = nullptr;
  if (FAILED(_graph->EnumFilters(&list)) || !list) return;
  IBaseFilter* filter = nullptr;
  // Removing a filter changes the list, so the enumerator is reset and restarts from the first
  // remaining filter. A failed removal stops the loop, which would otherwise find the same filter
  // again forever.
  while (list->Next(1, &filter, nullptr) == S_OK && filter) {
    if (FAILED(_graph->RemoveFilter(filter))) {
      filter->Release();
      break;
    }
    list->Reset();
    filter->Release();
  }
  list->Release();
}

unsigned vzGraphManager::getNumFilters() const {
  if (!_graph) return 0;
  return static_cast<unsigned>(filtersOf(_graph).size());
}

bool vzGraphManager::connectFilterDirect(const vzFilter* up, unsigned outputPin, const vzFilter* down,
                                         unsigned inputPin) {
  if (!_graph || !up || !down) return false;
  IPin* out = up->getOutputPin(outputPin);
  IPin* in = down->getInputPin(inputPin);
  HRESULT hr = E_FAIL;
  // A null media type lets the two pins negotiate. A missing pin leaves hr at E_FAIL, so false is
  // returned. Every pin reference taken is released whatever the outcome.
  if (out && in) hr = _graph->ConnectDirect(out, in, nullptr);
  if (out) out->Release();
  if (in) in->Release();
  return hr == S_OK;
}

bool vzGraphManager::connectFilterIndirect(const vzFilter* up, unsigned outputPin, const vzFilter* down,
                                           unsigned inputPin) {
  if (!_graph || !up || !down) return false;
  IPin* out = up->getOutputPin(outputPin);
  IPin* in = down->getInputPin(inputPin);
  if (!out || !in) {
    if (out) out->Release();
    if (in) in->Release();
    return false;
  }
  // These are the filters present before Connect, so the walk below can tell which ones Connect
  // inserted.
  const std::set<IBaseFilter*> before = filtersOf(_graph);
  const HRESULT hr = _graph->Connect(out, in);
  in->Release();
  // VFW_S_PARTIAL_RENDER still counts as connected, so the inserted filters are collected. out
  // stays held for the walk.
  if (hr != S_OK && hr != VFW_S_PARTIAL_RENDER) {
    out->Release();
    return false;
  }
  // Every filter new to the graph between up and down, upstream first; a
  // branching chain (a splitter feeding decoders) is walked on every output.
  std::vector<IBaseFilter*> inserted;
  bool reachedDown = false;
  collectInserted(out, down->getBaseFilter(), before, inserted, reachedDown);
  out->Release();
  // When the walk from out never arrives at down, nothing is reported. The kept references are
  // dropped and the result follows Connect's code.
  if (!reachedDown) {
    for (IBaseFilter* filter : inserted) filter->Release();
    return hr == S_OK;
  }
  // No inserted filter means the pins joined directly; the callback is only called with a count of
  // at least one.
  if (inserted.empty()) return true;
  std::vector<koObjectPtr<vzFilter>> wrappers;
  wrappers.reserve(inserted.size());
  // Each wrapper adopts one kept reference. The vector releases them all when this call returns,
  // after the callback.
  for (IBaseFilter* filter : inserted) wrappers.emplace_back(new FoundFilter(filter));
  if (_insertedProc) _insertedProc(wrappers.data(), static_cast<unsigned>(wrappers.size()), _insertedUser);
  return true;
}

bool vzGraphManager::disconnectFilter(const vzFilter* up, unsigned& outputPin, const vzFilter* down,
                                      unsigned& inputPin) {
  if (!up || !down) return false;
  const unsigned outputs = up->getNumOutputPins();
  const unsigned inputs = down->getNumInputPins();
  // Pins are matched by comparing down's input pin pointers with out's peer. Example: up output 1
  // connected to down input 0 writes outputPin 1 and inputPin 0. With several connections, the
  // last one found wins.
  for (unsigned i = 0; i < outputs; ++i) {
    IPin* out = up->getOutputPin(i);
    if (!out) continue;
    IPin* peer = nullptr;
    if (out->ConnectedTo(&peer) == S_OK && peer) {
      for (unsigned j = 0; j < inputs; ++j) {
        IPin* in = down->getInputPin(j);
        if (in == peer && _graph) {
          _graph->Disconnect(out);
          _graph->Disconnect(in);
          outputPin = i;
          inputPin = j;
        }
        if (in) in->Release();
      }
    }
    if (peer) peer->Release();
    out->Release();
  }
  return true;
}

void vzGraphManager::setVideoWindowPosition(int left, int top) {
  if (!_videoWindow) return;
  _videoWindow->put_Left(left);
  _videoWindow->put_Top(top);
}

void vzGraphManager::getVideoWindowPosition(int& left, int& top) const {
  // Defaults are written first, and each value is replaced only when its own read succeeds, so one
  // may be read while the other stays 0.
  left = 0;
  top = 0;
  if (!_videoWindow) return;
  LONG value = 0;
  if (SUCCEEDED(_videoWindow->get_Left(&value))) left = value;
  if (SUCCEEDED(_videoWindow->get_Top(&value))) top = value;
}

void vzGraphManager::setVideoWindowSize(unsigned width, unsigned height) {
  if (!_videoWindow) return;
  _videoWindow->put_Width(static_cast<LONG>(width));
  _videoWindow->put_Height(static_cast<LONG>(height));
}

void vzGraphManager::getVideoWindowSize(unsigned& width, unsigned& height) const {
  width = 1;
  height = 1;
  if (!_videoWindow) return;
  LONG value = 0;
  if (SUCCEEDED(_videoWindow->get_Width(&value))) width = static_cast<unsigned>(value);
  if (SUCCEEDED(_videoWindow->get_Height(&value))) height = static_cast<unsigned>(value);
}

void vzGraphManager::setVideoWindowOwner(HWND owner) {
  if (_videoWindow) _videoWindow->put_Owner(owner);
}

HWND vzGraphManager::getVideoWindowOwner() const {
  OAHWND owner = 0;
  if (!_videoWindow || FAILED(_videoWindow->get_Owner(&owner))) return 0;
  return owner;
}

void vzGraphManager::setVideoWindowStyle(long style) {
  if (_videoWindow) _videoWindow->put_WindowStyle(static_cast<LONG>(style));
}

long vzGraphManager::getVideoWindowStyle() const {
  LONG style = 0;
  if (!_videoWindow || FAILED(_videoWindow->get_WindowStyle(&style))) return 0;
  return style;
}

void vzGraphManager::setVideoWindowVisible(bool visible) {
  if (_videoWindow) _videoWindow->put_Visible(visible ? OATRUE : OAFALSE);
}

bool vzGraphManager::getVideoWindowVisible() const {
  LONG visible = OAFALSE;
  return _videoWindow && SUCCEEDED(_videoWindow->get_Visible(&visible)) && visible == OATRUE;
}

void vzGraphManager::setVideoWindowAutoShow(bool autoShow) {
  if (_videoWindow) _videoWindow->put_AutoShow(autoShow ? OATRUE : OAFALSE);
}

bool vzGraphManager::getVideoWindowAutoShow() const {
  LONG autoShow = OAFALSE;
  return _videoWindow && SUCCEEDED(_videoWindow->get_AutoShow(&autoShow)) && autoShow == OATRUE;
}

void vzGraphManager::getVideoWindowResolution(unsigned& width, unsigned& height) const {
  width = 0;
  height = 0;
  LONG w = 0, h = 0;
  // GetVideoSize gives the video's native size; a failure leaves both at 0.
  if (!_basicVideo || FAILED(_basicVideo->GetVideoSize(&w, &h))) return;
  width = static_cast<unsigned>(w);
  height = static_cast<unsigned>(h);
}
