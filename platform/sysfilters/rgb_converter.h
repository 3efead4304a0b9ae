// Converts pictures to 24-bit bottom-up BGR rows (the RGB24 DIB layout),
// scaling when the sizes differ (libswscale). Remakes its context when the
// source layout changes.
//
// libswscale reads and writes whole vectors at a row's end, past the last
// pixel, as far as the rows and planes FFmpeg itself allocates are padded.
// Reads: a source with kReadRoom readable bytes after its last row is read
// in place (FFmpeg's own pictures have them, and so has every media
// sample's buffer, mem_allocator.h); a shorter one is copied into a padded
// picture first. Writes: a DIB's rows have at most 3 bytes after their
// pixels, and a write past a row's end lands on the start of the row above
// it, stored next and written before; and some of its vector code leaves a
// row's last pixels unwritten where the row has no room for a whole vector.
// So the scaler writes straight into the DIB only where it is seen to write
// each row whole and nothing past its end (each new context is tried once
// on a DIB of its own with guard bytes after it); for other sizes it writes
// a padded picture whose rows are copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ff_handles.h"

namespace platform::sysfilters {

class RgbConverter {
 public:
  // Readable bytes past a source's last row that make it read in place: as
  // many as FFmpeg's own pictures have there (row alignment and end
  // padding), with room to spare.
  static constexpr std::size_t kReadRoom = 256;

  // The DIB size of a `width` x `height` RGB24 picture (rows padded to 4 bytes).
  static std::size_t dibSize(int width, int height);
  static int dibStride(int width);

  // Converts `frame` (planes as FFmpeg allocates them, or with kReadRoom
  // readable bytes after each plane's last row) into `dst` (dibSize(width,
  // height) bytes, its rows' padding zero). False when the buffer is too
  // small or the conversion cannot be made.
  bool toDib(const AVFrame& frame, std::uint8_t* dst, std::size_t size, int width, int height);

  // Converts an RGB24 DIB into `frame` (its format, width and height set,
  // buffers allocated). `readable`: the bytes that can be read at `src`
  // (at least `size`, the DIB's); with kReadRoom past the DIB it is read in
  // place.
  bool fromDib(const std::uint8_t* src, std::size_t size, int width, int height, AVFrame& frame,
               std::size_t readable = 0);

  // Whether the last conversion wrote or read the DIB in place (for tests
  // and benchmarks).
  bool lastInPlace() const { return _lastInPlace; }

 private:
  // What the context was made for: a new one is tried before it writes a DIB.
  struct Layout {
    int fromWidth = 0, fromHeight = 0, fromFormat = -1, toWidth = 0, toHeight = 0, toFormat = -1;
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  // Makes the context for `layout`; false when it cannot be made.
  bool prepareContext(const Layout& layout);

  SwsPtr _context;    // remade by sws_getCachedContext
  Layout _layout;     // the context's
  bool _writesInRows = false;  // toDib: the context writes each DIB row whole and no further
  FramePtr _picture;  // top-down BGR24, padded: what the scaler reads or writes otherwise
  bool _lastInPlace = false;
};

}  // namespace platform::sysfilters
