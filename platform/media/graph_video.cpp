/*
 * Looks for the first filter, in the graph's downstream-first order, that answers an interface;
 * only the two instantiations below exist.
 */
#include "graph_video.h"

#include "filter_graph.h"

namespace platform::media {

template <class I>
com::ComPtr<I> GraphVideo::find() {
  for (const auto& filter : _graph.filtersDownstreamFirst())
    if (auto answer = filter.template as<I>()) return answer;
  return {};
}

template com::ComPtr<IVideoWindow> GraphVideo::find<IVideoWindow>();
template com::ComPtr<IBasicVideo> GraphVideo::find<IBasicVideo>();

}  // namespace platform::media
