/*
 * Picks the registered filters that can accept what an output pin offers. A filter passes when it
 * reaches the merit floor, has an output pin if one is required, and has an input pin with a
 * registered major and sub type matching an offered type, where GUID_NULL on either side matches
 * anything. The chosen filters are then ordered by merit.
 */
#include "filter_mapper.h"

#include <algorithm>

namespace platform::media {
namespace {

bool wildcardOrEqual(const GUID& a, const GUID& b) { return a == GUID_NULL || b == GUID_NULL || a == b; }

bool inputTakes(const com::PinInfo& pin, std::span<const com::PinMediaType> offered) {
  if (pin.output) return false;
  for (const com::PinMediaType& type : pin.mediaTypes) {
    // An empty offer is taken only by a pin registering GUID_NULL as its major type. A pin with no
    // registered types never matches.
    if (offered.empty() && type.majorType == GUID_NULL) return true;
    for (const com::PinMediaType& o : offered)
      if (pinTypeMatches(type, o)) return true;
  }
  return false;
}

}  // namespace

bool pinTypeMatches(const com::PinMediaType& registered, const com::PinMediaType& offered) {
  return wildcardOrEqual(registered.majorType, offered.majorType) &&
         wildcardOrEqual(registered.subType, offered.subType);
}

std::vector<com::FilterInfo> selectFilters(std::span<const com::FilterInfo> registered,
                                           std::span<const com::PinMediaType> offered, bool needOutput,
                                           DWORD minimumMerit) {
  std::vector<com::FilterInfo> chosen;
  for (const com::FilterInfo& filter : registered) {
    if (filter.merit < minimumMerit) continue;
    const auto& pins = filter.pins;
    if (needOutput && std::none_of(pins.begin(), pins.end(), [](const com::PinInfo& p) { return p.output; }))
      continue;
    if (std::any_of(pins.begin(), pins.end(), [&](const com::PinInfo& p) { return inputTakes(p, offered); }))
      chosen.push_back(filter);
  }
  // A stable sort keeps registration order within equal merits. For example, merits 0x600000,
  // 0x800000 and 0x600000 come out as 0x800000, then the two 0x600000 filters in their original
  // order.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const com::FilterInfo& a, const com::FilterInfo& b) { return a.merit > b.merit; });
  return chosen;
}

}  // namespace platform::media
