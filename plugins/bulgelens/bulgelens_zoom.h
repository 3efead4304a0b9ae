// The picture operation of the non-linear zoom: a region of the input is
// copied 1:1 into a smaller output and the rest of the picture is squeezed
// around it, the mix of the two mappings growing quadratically from the
// output's edges to the region's edge.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "OvalTable.h"

namespace bulgelens {

enum class ZoomMask { Rectangle = 0, Oval = 1 };

struct ZoomGeometry {
  int inWidth = 0;  // frames are RGB24, bottom-up, rows without padding
  int inHeight = 0;
  int outWidth = 0;
  int outHeight = 0;
  int maskWidth = 0;  // the region copied 1:1
  int maskHeight = 0;
  int maskType = 0;  // 0 rectangle, 1 oval, anything else: black output
  int x = 0;         // the region's top-left corner in the input, from the top
  int y = 0;

  bool operator==(const ZoomGeometry&) const = default;
};

// Where the region lies in both frames (buffer coordinates, row 0 at the
// bottom), after clamping it inside them.
struct ZoomPlacement {
  int maskWidth = 0;
  int maskHeight = 0;
  int inLeft = 0;  // rl
  int inBottom = 0;  // rb
  int outLeft = 0;  // ox
  int outBottom = 0;  // ob
};

// Clamps the mask to both frames and places the region; false when the
// geometry leaves nothing to draw (a frame or the mask of no size).
bool placeRegion(const ZoomGeometry& g, ZoomPlacement& place);

// The frame the zoom works on: an input narrower or lower than the output
// is first enlarged to the output's width or height (the whole picture then
// shows at full resolution that way), so the region copied 1:1 never takes
// up nearly the whole input and is placed by a proportion of almost nothing.
struct FrameSize {
  int width = 0;
  int height = 0;
  bool operator==(const FrameSize&) const = default;
};
FrameSize workingSize(FrameSize in, FrameSize out);

// The whole rows `in` holds, `stride` bytes apart (a DIB's rows, padded to 4
// bytes), as rows of `rowBytes` one after another without the padding.
void packRows(std::span<const std::uint8_t> in, std::size_t stride, std::size_t rowBytes,
              std::vector<std::uint8_t>& out);

// Enlarges `in` (RGB24, rows without padding) to `to` by nearest neighbour:
// output pixel (X, Y) is input pixel (X * in.width / to.width, Y *
// in.height / to.height). An input shorter than its size gives a black frame.
void enlargeFrame(std::span<const std::uint8_t> in, FrameSize from, FrameSize to, std::vector<std::uint8_t>& out);

// Fills `out` from `in`. Equal frame sizes copy the frame (as much as both
// buffers hold). Otherwise the output is cleared and drawn; frames whose
// buffers are shorter than their size stay black. The oval mode reads
// `table`, which the caller builds for the clamped mask and the output
// (OvalTable::fits); offsets outside its grid are computed on the spot.
void zoomFrame(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ZoomGeometry& geometry,
               const OvalTable& table);

// The mapping of one geometry, computed once: for every output pixel the
// index of its input pixel, or -1 where the output stays black. Applying it,
// a gather, gives byte for byte the frame zoomFrame draws for that geometry
// and table.
class ZoomMap {
 public:
  // Computes the mapping of `geometry` (the oval mode reads `table`, as
  // zoomFrame does). False, and no mapping, when the frames hold more pixels
  // than an index reaches.
  bool build(const ZoomGeometry& geometry, const OvalTable& table);
  // Whether this is the mapping zoomFrame would use for the geometry and table.
  bool matches(const ZoomGeometry& geometry, const OvalTable& table) const;
  // Fills `out` from `in` as zoomFrame does for the geometry built.
  void apply(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;

 private:
  ZoomGeometry _geometry;
  OvalTable::Shape _table;     // what the oval mode read
  bool _placed = false;        // the region has a place: something is drawn
  std::vector<std::int32_t> _source;  // per output pixel, bottom row first
};

}  // namespace bulgelens
