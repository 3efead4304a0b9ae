/*
 * Keeps the filters of one graph, each under a unique name, and connects their pins either
 * directly or through IntelligentConnect. It drives the filters through the stopped, paused and
 * running states under _graphLock, always downstream first. Every added filter joins the graph and
 * takes the graph's own clock as its sync source, and Run from stopped pauses every filter before
 * starting them. The EC_COMPLETE notifications from renderers are counted under _completionLock
 * and merged into a single graph-level EC_COMPLETE on the event queue, which GetEvent and
 * WaitForCompletion read.
 */
#include "filter_graph.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <unordered_set>

#include "class_registry.h"
#include "intelligent_connect.h"
#include "pin_utils.h"
#include "snapshot_enum.h"

namespace platform::media {
namespace {

inline constexpr HRESULT VFW_S_DUPLICATE_NAME = makeHresult(0x0004022D);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = makeHresult(0x8004025F);

// Stream time 0 lies this far after the Run call, so every filter is
// running before the first sample is due.
constexpr REFERENCE_TIME kStartDelay = 100'000;  // 10 ms
// Names take suffixes from " 0001" to " 9999"; once all are taken, AddFilter fails.
constexpr unsigned kMaxNameSuffix = 9999;

using FilterEnum = SnapshotEnum<IEnumFilters, IBaseFilter>;

}  // namespace

FilterGraph::FilterGraph() : _video(unknown(), *this), _seeking(unknown(), *this) {
  // The graph holds its own GraphClock, which AddFilter and SetDefaultSyncSource hand to the
  // filters.
  _clock.attach(new GraphClock);
  _clock->AddRef();
}

FilterGraph::~FilterGraph() {
  // Keeps the count above zero while the filters leave, so that a filter
  // querying the graph now cannot destroy it a second time.
  AddRef();
  std::lock_guard guard(_graphLock);
  if (_state != State::Stopped) stopFilters();
  // Each filter is disconnected and detached from the clock and the graph before clearing the list
  // drops the graph's references.
  for (const Entry& e : _entries) {
    disconnectFilter(e.filter.get());
    e.filter->SetSyncSource(nullptr);
    e.filter->JoinFilterGraph(nullptr, nullptr);
  }
  _entries.clear();
}

void* FilterGraph::queryOtherInterface(REFIID riid) {
  // _video answers both video interfaces and _seeking both seeking interfaces; any other IID gives
  // null.
  if (riid == IID_IVideoWindow) return static_cast<IVideoWindow*>(&_video);
  if (riid == IID_IBasicVideo) return static_cast<IBasicVideo*>(&_video);
  if (riid == IID_IMediaSeeking) return static_cast<IMediaSeeking*>(&_seeking);
  if (riid == IID_IMediaPosition) return static_cast<IMediaPosition*>(&_seeking);
  return nullptr;
}

// ---- filters and names

bool FilterGraph::contains(IBaseFilter* filter) const {
  return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.filter.get() == filter; });
}

bool FilterGraph::pinInGraph(IPin* pin) const {
  // A pin counts as in the graph only when its owning filter is one of the entries.
  const auto owner = ownerOf(pin);
  return owner && contains(owner.get());
}

std::u16string FilterGraph::uniqueName(std::u16string base) const {
  constexpr std::size_t kMaxLength = MAX_FILTER_NAME - 1;
  // Names are cut to MAX_FILTER_NAME - 1 characters before any check.
  if (base.size() > kMaxLength) base.resize(kMaxLength);
  const auto taken = [this](const std::u16string& name) {
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.name == name; });
  };
  // An empty name is never used as it is; it always gets a number.
  if (!base.empty() && !taken(base)) return base;
  for (unsigned i = 1; i <= kMaxNameSuffix; ++i) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, " %04u", i);
    // Example: if "Renderer" is taken, the next names tried are "Renderer 0001", then "Renderer
    // 0002". The base is cut so the five suffix characters still fit, and an empty base loses the
    // leading space, giving "0001".
    std::u16string name = base.substr(0, kMaxLength - 5) + toUtf16(suffix);
    if (base.empty()) name.erase(0, 1);
    if (!taken(name)) return name;
  }
  // Empty means all 9999 suffixes are taken.
  return {};
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (filter == nullptr) return E_POINTER;
  std::lock_guard guard(_graphLock);
  // A filter can be added only once; adding it again gives E_INVALIDARG.
  if (contains(filter)) return E_INVALIDARG;
  const std::u16string wanted = name != nullptr ? std::u16string(name) : std::u16string();
  std::u16string unique = uniqueName(wanted);
  if (unique.empty()) return VFW_E_DUPLICATE_NAME;
  // The entry is pushed before JoinFilterGraph and popped again if the join fails.
  _entries.push_back({com::ComPtr<IBaseFilter>(filter), unique});
  const HRESULT hr = filter->JoinFilterGraph(static_cast<IGraphBuilder*>(this), unique.c_str());
  if (FAILED(hr)) {
    _entries.pop_back();
    return hr;
  }
  filter->SetSyncSource(_clock.get());
  // A null name also differs from the name given, so it returns VFW_S_DUPLICATE_NAME as well.
  return unique == wanted ? S_OK : VFW_S_DUPLICATE_NAME;
}

HRESULT FilterGraph::disconnectFilter(IBaseFilter* filter) {
  // Breaks every connection of the filter from both ends, peer first; unconnected pins are skipped
  // and the answer is always S_OK.
  for (const auto direction : {PINDIR_INPUT, PINDIR_OUTPUT}) {
    for (const auto& pin : pinsOf(filter, direction)) {
      if (const auto peer = peerOf(pin.get())) {
        peer->Disconnect();
        pin->Disconnect();
      }
    }
  }
  return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
  if (filter == nullptr) return E_POINTER;
  std::lock_guard guard(_graphLock);
  const auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.filter.get() == filter; });
  if (it == _entries.end()) return VFW_E_NOT_FOUND;
  // This local reference holds the filter until the function returns, even after its entry is
  // erased.
  const com::ComPtr<IBaseFilter> keep = it->filter;
  // A filter removed from a paused or running graph is stopped first.
  if (_state != State::Stopped) keep->Stop();
  disconnectFilter(keep.get());
  keep->SetSyncSource(nullptr);
  keep->JoinFilterGraph(nullptr, nullptr);
  std::erase_if(_entries, [&](const Entry& e) { return e.filter.get() == filter; });
  return S_OK;
}

std::vector<com::ComPtr<IBaseFilter>> FilterGraph::filters() {
  std::lock_guard guard(_graphLock);
  std::vector<com::ComPtr<IBaseFilter>> result;
  // Copies are taken under the lock, so callers can still use them after the lock is released.
  for (const Entry& e : _entries) result.push_back(e.filter);
  return result;
}

std::vector<com::ComPtr<IBaseFilter>> FilterGraph::filtersDownstreamFirst() {
  std::lock_guard guard(_graphLock);
  std::vector<com::ComPtr<IBaseFilter>> order;
  std::unordered_set<IBaseFilter*> visited;
  // Depth first along output connections; a filter follows everything downstream of it.
  std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* filter) {
    // Each filter is placed once, so a cycle ends at a filter already visited.
    if (!visited.insert(filter).second) return;
    for (const auto& out : pinsOf(filter, PINDIR_OUTPUT)) {
      const auto down = ownerOf(peerOf(out.get()).get());
      // Peers owned by filters outside the graph are not followed.
      if (down && contains(down.get())) visit(down.get());
    }
    // Example: for source S, decoder D and renderer R listed S, D, R, visiting S reaches D and
    // then R. R is appended first, giving the order R, D, S.
    order.emplace_back(filter);
  };
  for (const Entry& e : _entries) visit(e.filter.get());
  return order;
}

std::vector<com::ComPtr<IBaseFilter>> FilterGraph::renderers() {
  auto all = filtersDownstreamFirst();
  std::erase_if(all, [](const com::ComPtr<IBaseFilter>& f) {
    const auto inputs = pinsOf(f.get(), PINDIR_INPUT);
    const bool connected = std::any_of(inputs.begin(), inputs.end(), [](const auto& p) { return bool(peerOf(p.get())); });
    // A renderer here is a filter with at least one connected input and no output pins at all.
    return !connected || !pinsOf(f.get(), PINDIR_OUTPUT).empty();
  });
  return all;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** result) {
  if (result == nullptr) return E_POINTER;
  com::ComPtr<FilterGraph> self(this);
  // The enumerator starts from a snapshot. Its callback holds a reference to the graph and can
  // fetch a fresh list.
  return com::newObject<FilterEnum>(IID_IEnumFilters, reinterpret_cast<void**>(result), filters(),
                                    [self] { return self->filters(); });
}

HRESULT FilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  if (name == nullptr || filter == nullptr) return E_POINTER;
  *filter = nullptr;
  std::lock_guard guard(_graphLock);
  for (const Entry& e : _entries) {
    // Names must match exactly, case included, and the filter is returned with a reference added.
    if (e.name == name) {
      *filter = e.filter.get();
      (*filter)->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

// ---- connections

HRESULT FilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) {
  if (output == nullptr || input == nullptr) return E_POINTER;
  std::lock_guard guard(_graphLock);
  if (!pinInGraph(output) || !pinInGraph(input)) return VFW_E_NOT_IN_GRAPH;
  if (!hasDirection(output, PINDIR_OUTPUT) || !hasDirection(input, PINDIR_INPUT)) return VFW_E_INVALID_DIRECTION;
  // The pins negotiate on their own; no intermediate filters are inserted, unlike in Connect.
  return output->Connect(input, type);
}

HRESULT FilterGraph::Disconnect(IPin* pin) {
  if (pin == nullptr) return E_POINTER;
  std::lock_guard guard(_graphLock);
  if (!pinInGraph(pin)) return VFW_E_NOT_IN_GRAPH;
  return pin->Disconnect();
}

HRESULT FilterGraph::Reconnect(IPin* pin) {
  if (pin == nullptr) return E_POINTER;
  std::lock_guard guard(_graphLock);
  if (_state != State::Stopped) return VFW_E_NOT_STOPPED;
  const auto peer = peerOf(pin);
  if (!peer) return VFW_E_NOT_CONNECTED;
  // Works from either end, but the output side always starts the new connection.
  const bool isOutput = hasDirection(pin, PINDIR_OUTPUT);
  IPin* output = isOutput ? pin : peer.get();
  IPin* input = isOutput ? peer.get() : pin;
  output->Disconnect();
  input->Disconnect();
  // A null type makes the pins negotiate the media type again from scratch.
  return output->Connect(input, nullptr);
}

HRESULT FilterGraph::SetDefaultSyncSource() {
  std::lock_guard guard(_graphLock);
  for (const Entry& e : _entries) e.filter->SetSyncSource(_clock.get());
  return S_OK;
}

HRESULT FilterGraph::Connect(IPin* output, IPin* input) {
  if (output == nullptr || input == nullptr) return E_POINTER;
  std::lock_guard guard(_graphLock);
  if (!pinInGraph(output) || !pinInGraph(input)) return VFW_E_NOT_IN_GRAPH;
  if (!hasDirection(output, PINDIR_OUTPUT) || !hasDirection(input, PINDIR_INPUT)) return VFW_E_INVALID_DIRECTION;
  if (peerOf(output) || peerOf(input)) return VFW_E_ALREADY_CONNECTED;
  // The connector is given the graph and the current list of registered filters to search for
  // intermediates.
  IntelligentConnect connector(*this, com::enumerateFilters());
  return connector.connect(output, input);
}

HRESULT FilterGraph::Render(IPin* output) {
  if (output == nullptr) return E_POINTER;
  std::lock_guard guard(_graphLock);
  if (!pinInGraph(output)) return VFW_E_NOT_IN_GRAPH;
  if (!hasDirection(output, PINDIR_OUTPUT)) return VFW_E_INVALID_DIRECTION;
  if (peerOf(output)) return VFW_E_ALREADY_CONNECTED;
  IntelligentConnect connector(*this, com::enumerateFilters());
  return connector.render(output);
}

HRESULT FilterGraph::RenderFile(LPCWSTR, LPCWSTR) { return E_NOTIMPL; }

HRESULT FilterGraph::AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter** filter) {
  if (filter != nullptr) *filter = nullptr;
  return E_NOTIMPL;
}

// ---- run state

void FilterGraph::stopFilters() {
  // Renderers stop before their upstream filters.
  for (const auto& f : filtersDownstreamFirst()) f->Stop();
  _state = State::Stopped;
}

HRESULT FilterGraph::pauseFilters() {
  // When pausing from running, the time is recorded so that runFilters can keep the stream time.
  if (_state == State::Running) _pausedAt = GraphClock::now();
  // From stopped, playback begins afresh: the next run gets a new stream start and completions are
  // counted anew.
  if (_state == State::Stopped) {
    _everRun = false;
    resetCompletion();
  }
  for (const auto& f : filtersDownstreamFirst()) {
    const HRESULT hr = f->Pause();
    // If one filter fails, the whole graph is stopped, including the filters already paused.
    if (FAILED(hr)) {
      stopFilters();
      return hr;
    }
  }
  _state = State::Paused;
  return S_OK;
}

HRESULT FilterGraph::runFilters() {
  const REFERENCE_TIME now = GraphClock::now();
  // Resuming keeps the stream time where the pause left it.
  _streamStart = _everRun ? now + kStartDelay - (_pausedAt - _streamStart) : now + kStartDelay;
  for (const auto& f : filtersDownstreamFirst()) {
    const HRESULT hr = f->Run(_streamStart);
    if (FAILED(hr)) {
      stopFilters();
      return hr;
    }
  }
  _state = State::Running;
  _everRun = true;
  return S_OK;
}

HRESULT FilterGraph::Run() {
  std::lock_guard guard(_graphLock);
  switch (_state) {
    case State::Running:
      return S_OK;
    case State::Stopped:
      // From stopped, every filter is paused before any filter runs.
      if (const HRESULT hr = pauseFilters(); FAILED(hr)) return hr;
      return runFilters();
    case State::Paused:
      return runFilters();
  }
  return E_UNEXPECTED;
}

HRESULT FilterGraph::Pause() {
  std::lock_guard guard(_graphLock);
  switch (_state) {
    case State::Paused:
      return S_OK;
    case State::Stopped:
    case State::Running:
      return pauseFilters();
  }
  return E_UNEXPECTED;
}

HRESULT FilterGraph::Stop() {
  std::lock_guard guard(_graphLock);
  switch (_state) {
    case State::Stopped:
      return S_OK;
    case State::Paused:
    case State::Running:
      stopFilters();
      // Completion counting restarts for the renderers currently in the graph.
      resetCompletion();
      return S_OK;
  }
  return E_UNEXPECTED;
}

HRESULT FilterGraph::GetState(LONG timeoutMs, OAFilterState* state) {
  if (state == nullptr) return E_POINTER;
  std::vector<com::ComPtr<IBaseFilter>> all;
  {
    std::lock_guard guard(_graphLock);
    switch (_state) {
      case State::Stopped:
        *state = State_Stopped;
        break;
      case State::Paused:
        *state = State_Paused;
        break;
      case State::Running:
        *state = State_Running;
        break;
    }
    // The list is taken under the lock. The state reported is the graph's own, whatever the
    // filters answer.
    all = filtersDownstreamFirst();
  }
  // The filters are asked without the graph's lock: a renderer may wait
  // here for its first sample while the owner stops the graph.
  using Clock = std::chrono::steady_clock;
  // One deadline covers all the filters, and each is given what is left of it. A negative timeout
  // means no limit.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max<LONG>(timeoutMs, 0));
  HRESULT result = S_OK;
  for (const auto& f : all) {
    DWORD wait = 0xFFFFFFFF;  // no limit
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = static_cast<DWORD>(std::max<long long>(left, 0));
    }
    FILTER_STATE filterState{};
    const HRESULT hr = f->GetState(wait, &filterState);
    if (FAILED(hr)) return hr;
    // A filter still in transition ends the check at once. VFW_S_CANT_CUE is kept and returned
    // only if no later filter fails or is intermediate.
    if (hr == VFW_S_STATE_INTERMEDIATE) return hr;
    if (hr == VFW_S_CANT_CUE) result = hr;
  }
  return result;
}

// ---- events

void FilterGraph::resetCompletion() {
  // The renderer count is taken before _completionLock is held, so the graph lock is never taken
  // while holding it.
  const auto count = static_cast<unsigned>(renderers().size());
  std::lock_guard guard(_completionLock);
  _renderers = count;
  _completed.clear();
  _anonymousCompletions = 0;
  _completionPosted = false;
}

HRESULT FilterGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  if (code == EC_COMPLETE) {
    std::lock_guard guard(_completionLock);
    // After CancelDefaultHandling(EC_COMPLETE), each renderer's EC_COMPLETE goes to the queue
    // unchanged.
    if (_defaultCancelled.count(EC_COMPLETE) == 0) {
      // One completion per renderer (named by param2); the graph's own
      // EC_COMPLETE follows the last of them.
      if (param2 != 0)
        _completed.insert(param2);
      else
        ++_anonymousCompletions;
      // Example: with two renderers, p sends twice, but the set keeps one, so nothing is posted
      // yet. An anonymous send then makes 1 + 1 = 2, so one EC_COMPLETE is posted and later ones
      // are swallowed. With no renderers counted, the first one posts at once.
      if (_completionPosted || _completed.size() + _anonymousCompletions < _renderers) return S_OK;
      _completionPosted = true;
      _events.post({EC_COMPLETE, S_OK, 0});
      return S_OK;
    }
  }
  _events.post({code, param1, param2});
  return S_OK;
}

HRESULT FilterGraph::GetEventHandle(OAEVENT* handle) {
  if (handle == nullptr) return E_POINTER;
  *handle = _events.handle();
  // A negative handle means the queue has none to offer.
  return *handle >= 0 ? S_OK : E_FAIL;
}

HRESULT FilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) {
  if (code == nullptr || param1 == nullptr || param2 == nullptr) return E_POINTER;
  MediaEventQueue::Event event{};
  if (!_events.get(event, timeoutMs)) {
    *code = 0;
    *param1 = *param2 = 0;
    // On timeout, the outputs are zeroed and E_ABORT is returned.
    return E_ABORT;
  }
  *code = event.code;
  *param1 = event.param1;
  *param2 = event.param2;
  return S_OK;
}

HRESULT FilterGraph::WaitForCompletion(LONG timeoutMs, LONG* code) {
  if (code == nullptr) return E_POINTER;
  *code = 0;
  {
    std::lock_guard guard(_graphLock);
    // Only a running graph can be waited on. The lock is released before waiting, so other calls
    // on the graph are not blocked.
    if (_state != State::Running) return VFW_E_WRONG_STATE;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max<LONG>(timeoutMs, 0));
  // Events other than the ends of streaming are consumed while waiting.
  for (;;) {
    // -1 waits without limit; otherwise the wait is the time remaining, never below zero.
    LONG wait = -1;
    if (timeoutMs >= 0)
      wait = static_cast<LONG>(std::max<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0));
    MediaEventQueue::Event event{};
    // Running out of time gives E_ABORT, even after other events have been consumed.
    if (!_events.get(event, wait)) return E_ABORT;
    if (event.code == EC_COMPLETE || event.code == EC_ERRORABORT || event.code == EC_USERABORT) {
      *code = event.code;
      return S_OK;
    }
  }
}

HRESULT FilterGraph::CancelDefaultHandling(LONG code) {
  std::lock_guard guard(_completionLock);
  // Codes are kept in a set, so cancelling twice is the same as once, and a single restore undoes
  // it.
  _defaultCancelled.insert(code);
  return S_OK;
}

HRESULT FilterGraph::RestoreDefaultHandling(LONG code) {
  std::lock_guard guard(_completionLock);
  _defaultCancelled.erase(code);
  return S_OK;
}

HRESULT FilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

}  // namespace platform::media
