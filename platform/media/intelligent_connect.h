// Intelligent connect: joins an output pin to an input pin directly, or
// through filters of the ordinary filter category inserted by falling merit,
// each chosen because an input pin takes what the output offers, recursing
// toward the target up to kMaxInsertedFilters deep. What a failed attempt
// added is removed again, so a failure leaves the graph as it was.
//
// Runs on the caller's thread with the graph's lock held.
#pragma once

#include <vector>

#include "class_registry.h"
#include "com_ptr.h"
#include "graph_interfaces.h"

namespace platform::media {

inline constexpr unsigned kMaxInsertedFilters = 4;

class IntelligentConnect {
 public:
  // `registered`: the filter entries to choose from.
  IntelligentConnect(IFilterGraph& graph, std::vector<com::FilterInfo> registered);

  // S_OK; VFW_S_PARTIAL_RENDER when an inserted filter has outputs left
  // unconnected; VFW_E_CANNOT_CONNECT when no chain was found.
  HRESULT connect(IPin* output, IPin* input);
  // Connects `output` to renderers through inserted filters. S_OK,
  // VFW_S_PARTIAL_RENDER when some streams found no renderer,
  // VFW_E_CANNOT_RENDER when none did.
  HRESULT render(IPin* output);

 private:
  bool connectThrough(IPin* output, IPin* target, unsigned depth);
  HRESULT renderThrough(IPin* output, unsigned depth);
  // Creates and adds a registered filter; null on failure.
  com::ComPtr<IBaseFilter> insert(const com::FilterInfo& info);

  IFilterGraph& _graph;
  const std::vector<com::FilterInfo> _registered;
  std::vector<CLSID> _chain;  // classes inserted on the current path (no loops)
  bool _partial = false;
};

}  // namespace platform::media
