#include "fake_graph.h"

#include <algorithm>
#include <future>

namespace platform::mediabase::testing {

namespace {
// Breaks both ends of every connection of `filter` (connections hold
// references on the peer filters).
void disconnectAll(IBaseFilter* filter) {
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins))) return;
  IPin* pin = nullptr;
  // Both ends are disconnected, so the peer filter no longer holds this pin.
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    IPin* peer = nullptr;
    if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer != nullptr) {
      peer->Disconnect();
      peer->Release();
    }
    pin->Disconnect();
    pin->Release();
  }
  pins->Release();
}
}  // namespace

CFakeGraph::CFakeGraph() : CUnknown("fake graph") {}

CFakeGraph::~CFakeGraph() { clear(); }

HRESULT CFakeGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // IUnknown is answered with the IFilterGraph base, so both return the same pointer.
  if (riid == IID_IUnknown || riid == IID_IFilterGraph) return GetInterface(static_cast<IFilterGraph*>(this), ppv);
  if (riid == IID_IMediaEventSink) return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CFakeGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  if (filter == nullptr) return E_POINTER;
  // The reference is taken only after joining succeeds; a failed join leaves the graph unchanged.
  const HRESULT hr = filter->JoinFilterGraph(this, name);
  if (FAILED(hr)) return hr;
  filter->AddRef();
  _filters.push_back(filter);
  return S_OK;
}

HRESULT CFakeGraph::RemoveFilter(IBaseFilter* filter) {
  const auto it = std::find(_filters.begin(), _filters.end(), filter);
  if (it == _filters.end()) return VFW_E_NOT_FOUND;
  // The filter is disconnected and leaves before the graph drops its reference.
  disconnectAll(filter);
  filter->JoinFilterGraph(nullptr, nullptr);
  filter->Release();
  _filters.erase(it);
  return S_OK;
}

HRESULT CFakeGraph::EnumFilters(IEnumFilters**) { return E_NOTIMPL; }
HRESULT CFakeGraph::FindFilterByName(LPCWSTR, IBaseFilter**) { return E_NOTIMPL; }

HRESULT CFakeGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt) {
  if (output == nullptr || input == nullptr) return E_POINTER;
  return output->Connect(input, mt);
}

HRESULT CFakeGraph::Reconnect(IPin*) {
  // Only counted: no pin is reconnected, and S_OK is always returned.
  ++_reconnects;
  return S_OK;
}

HRESULT CFakeGraph::Disconnect(IPin* pin) { return pin == nullptr ? E_POINTER : pin->Disconnect(); }

HRESULT CFakeGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
  std::lock_guard lock(_mutex);
  _events.push_back({code, param1, param2});
  _cv.notify_all();
  return S_OK;
}

std::vector<GraphEvent> CFakeGraph::events() const {
  std::lock_guard lock(_mutex);
  return _events;
}

bool CFakeGraph::waitForEvent(LONG code, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_mutex);
  // Events recorded before the wait count too: any stored event with this code ends it.
  return _cv.wait_for(lock, timeout, [&] {
    return std::any_of(_events.begin(), _events.end(), [&](const GraphEvent& e) { return e.code == code; });
  });
}


void CFakeGraph::clear() {
  // Every filter is disconnected first, so no connection still points at a filter whose reference
  // is then dropped.
  for (IBaseFilter* f : _filters) disconnectAll(f);
  for (IBaseFilter* f : _filters) {
    f->JoinFilterGraph(nullptr, nullptr);
    f->Release();
  }
  _filters.clear();
}

bool CFakeGraph::stopThenClear(std::initializer_list<IBaseFilter*> running, std::chrono::milliseconds limit) {
  // Stop is called in the order given, on a separate thread, so the result can report whether they
  // finished within `limit`.
  auto done = std::async(std::launch::async, [running] {
    for (IBaseFilter* f : running) f->Stop();
  });
  const bool stopped = done.wait_for(limit) == std::future_status::ready;
  // Runs whether or not the filters stopped in time.
  clear();
  return stopped;
}

}  // namespace platform::mediabase::testing
