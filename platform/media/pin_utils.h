// Small helpers over pins and filters that the graph and intelligent connect share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "class_registry.h"
#include "com_ptr.h"
#include "graph_interfaces.h"

namespace platform::media {

// At most this many media types are read from one pin's enumeration.
inline constexpr unsigned kMaxOfferedTypes = 64;

// The pins of `filter` with direction `direction`, in enumeration order.
std::vector<com::ComPtr<IPin>> pinsOf(IBaseFilter* filter, PIN_DIRECTION direction);
// The pin connected to `pin`; empty when it is not connected.
com::ComPtr<IPin> peerOf(IPin* pin);
// The filter that owns `pin`; empty when it tells none.
com::ComPtr<IBaseFilter> ownerOf(IPin* pin);
// Whether the pin's direction is `direction` (false when it cannot tell).
bool hasDirection(IPin* pin, PIN_DIRECTION direction);
// The major types and subtypes the pin offers, in its order.
std::vector<com::PinMediaType> offeredTypes(IPin* pin);
// Frees a media type that an enumeration handed out.
void freeMediaType(AM_MEDIA_TYPE* type);

std::u16string toUtf16(std::string_view text);
std::string toUtf8(std::u16string_view text);

}  // namespace platform::media
