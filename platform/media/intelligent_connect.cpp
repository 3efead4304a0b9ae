/*
 * Builds chains of registered filters by depth-first search. Each level first tries a direct
 * connection, then inserts candidates whose input pins accept the output. _chain holds the classes
 * on the current path so that no class repeats on it. Each failed branch disconnects and removes
 * what it inserted before the next candidate is tried.
 */
#include "intelligent_connect.h"

#include <algorithm>

#include "com_ptr.h"
#include "filter_mapper.h"
#include "pin_utils.h"
#include "runtime.h"

namespace platform::media {
namespace {

bool unconnected(IPin* pin) { return !peerOf(pin); }

// The output pins of `filter` that nothing is connected to.
std::vector<com::ComPtr<IPin>> freeOutputs(IBaseFilter* filter) {
  auto pins = pinsOf(filter, PINDIR_OUTPUT);
  // Keeps only the pins whose peerOf is null.
  std::erase_if(pins, [](const com::ComPtr<IPin>& p) { return !unconnected(p.get()); });
  return pins;
}

}  // namespace

IntelligentConnect::IntelligentConnect(IFilterGraph& graph, std::vector<com::FilterInfo> registered)
    : _graph(graph), _registered(std::move(registered)) {}

HRESULT IntelligentConnect::connect(IPin* output, IPin* input) {
  // Reset on each call; any level of the recursion may set it.
  _partial = false;
  if (!connectThrough(output, input, 0)) return VFW_E_CANNOT_CONNECT;
  return _partial ? VFW_S_PARTIAL_RENDER : S_OK;
}

// _partial is not used here; the partial state travels in the returned HRESULT instead.
HRESULT IntelligentConnect::render(IPin* output) { return renderThrough(output, 0); }

com::ComPtr<IBaseFilter> IntelligentConnect::insert(const com::FilterInfo& info) {
  com::ComPtr<IBaseFilter> filter;
  // If AddFilter then fails, the created filter is dropped when `filter` goes out of scope.
  if (FAILED(CoCreateInstance(info.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.putVoid())) ||
      !filter)
    return {};
  if (FAILED(_graph.AddFilter(filter.get(), toUtf16(info.name).c_str()))) return {};
  return filter;
}

bool IntelligentConnect::connectThrough(IPin* output, IPin* target, unsigned depth) {
  // Tried even at the depth limit. Filters are inserted at depths 0 to 3, so at most 4 per chain.
  if (SUCCEEDED(_graph.ConnectDirect(output, target, nullptr))) return true;
  if (depth >= kMaxInsertedFilters) return false;
  const auto offered = offeredTypes(output);
  for (const com::FilterInfo& candidate : selectFilters(_registered, offered, true)) {
    // A class already on the current path is skipped to prevent loops.
    if (std::find(_chain.begin(), _chain.end(), candidate.clsid) != _chain.end()) continue;
    const auto filter = insert(candidate);
    if (!filter) continue;
    _chain.push_back(candidate.clsid);
    bool joined = false;
    for (const auto& in : pinsOf(filter.get(), PINDIR_INPUT)) {
      if (!unconnected(in.get()) || FAILED(_graph.ConnectDirect(output, in.get(), nullptr))) continue;
      // Outputs may appear only once the input is connected.
      for (const auto& out : freeOutputs(filter.get())) {
        if (connectThrough(out.get(), target, depth + 1)) {
          joined = true;
          break;
        }
      }
      if (joined) break;
      // Disconnect breaks only one end, so both ends are broken before the next input pin is
      // tried.
      _graph.Disconnect(output);
      _graph.Disconnect(in.get());
    }
    // Popped before the outcome is known, because the path ends here either way.
    _chain.pop_back();
    if (joined) {
      // The join counts as partial if the inserted filter still has free outputs.
      if (!freeOutputs(filter.get()).empty()) _partial = true;
      return true;
    }
    _graph.RemoveFilter(filter.get());
  }
  return false;
}

HRESULT IntelligentConnect::renderThrough(IPin* output, unsigned depth) {
  // Uses > instead of >=, so filters are still inserted at depth 4 and a render chain can hold 5.
  if (depth > kMaxInsertedFilters) return VFW_E_CANNOT_RENDER;
  const auto offered = offeredTypes(output);
  for (const com::FilterInfo& candidate : selectFilters(_registered, offered, false)) {
    if (std::find(_chain.begin(), _chain.end(), candidate.clsid) != _chain.end()) continue;
    const auto filter = insert(candidate);
    if (!filter) continue;
    _chain.push_back(candidate.clsid);
    HRESULT result = VFW_E_CANNOT_RENDER;
    for (const auto& in : pinsOf(filter.get(), PINDIR_INPUT)) {
      if (!unconnected(in.get()) || FAILED(_graph.ConnectDirect(output, in.get(), nullptr))) continue;
      const auto outputs = freeOutputs(filter.get());
      // An input that leaves no free outputs marks the filter as a renderer.
      if (outputs.empty()) {
        result = S_OK;  // a renderer
        break;
      }
      unsigned rendered = 0;
      bool partial = false;
      for (const auto& out : outputs) {
        const HRESULT hr = renderThrough(out.get(), depth + 1);
        if (SUCCEEDED(hr)) ++rendered;
        // Any result other than S_OK, failures included, marks this level partial. Example: with
        // two outputs, S_OK and VFW_E_CANNOT_RENDER give rendered 1, so the result is
        // VFW_S_PARTIAL_RENDER.
        partial = partial || hr != S_OK;
      }
      if (rendered > 0) {
        result = partial ? VFW_S_PARTIAL_RENDER : S_OK;
        break;
      }
      // Each failed deeper call has already removed its own filters, so only this connection needs
      // undoing.
      _graph.Disconnect(output);
      _graph.Disconnect(in.get());
    }
    _chain.pop_back();
    if (SUCCEEDED(result)) return result;
    _graph.RemoveFilter(filter.get());
  }
  return VFW_E_CANNOT_RENDER;
}

}  // namespace platform::media
