// A plain reference of the zoom for the tests (extended precision, each band
// and triangle drawn whole in its turn).
#pragma once

#include "bulgelens_zoom.h"

namespace bulgelens::reference {

void referenceZoom(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ZoomGeometry& geometry,
                   const OvalTable& table);

}  // namespace bulgelens::reference
