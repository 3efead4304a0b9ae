// Choosing registered filters for intelligent connect: the filters of the
// ordinary filter category whose input pins take one of the types an output
// pin offers, best merit first.
#pragma once

#include <span>
#include <vector>

#include "class_registry.h"

namespace platform::media {

// Filters at or below this merit are never inserted automatically.
inline constexpr DWORD MERIT_DO_NOT_USE = 0x200000;
inline constexpr DWORD kMinimumInsertMerit = MERIT_DO_NOT_USE + 1;

// Whether a registered pin type takes an offered one; GUID_NULL on either
// side stands for any type.
bool pinTypeMatches(const com::PinMediaType& registered, const com::PinMediaType& offered);

// The filters of `registered` with at least `minimumMerit`, with an input pin
// taking one of `offered` (any type when `offered` is empty only when the
// pin takes any major type), and, when `needOutput`, at least one output
// pin; ordered by falling merit, equal merits in registration order.
std::vector<com::FilterInfo> selectFilters(std::span<const com::FilterInfo> registered,
                                           std::span<const com::PinMediaType> offered, bool needOutput,
                                           DWORD minimumMerit = kMinimumInsertMerit);

}  // namespace platform::media
