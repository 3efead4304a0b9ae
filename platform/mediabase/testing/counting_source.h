// A source of numbered samples for tests and benchmarks.
#pragma once

#include <atomic>

#include "source.h"
#include "source_stream.h"

namespace platform::mediabase::testing {

inline constexpr CLSID CLSID_CountingSource = platform::com::guid("{DEDCE516-EAF4-41DB-A439-027A26D41E73}");

// A 24-bit RGB video type (FORMAT_VideoInfo, bottom-up) of the given size.
CMediaType makeRgb24Type(LONG width, LONG height, REFERENCE_TIME frameTime = 0);

struct CountingSourceOptions {
  CMediaType type = makeRgb24Type(64, 48);
  long frames = -1;              // samples before the end of stream; -1: endless
  REFERENCE_TIME frameTime = 0;  // 0: samples without times
  long buffers = 2;              // buffers asked of the allocator
  bool readOnly = false;         // tells downstream its buffers are read-only
  long emptyEvery = 0;           // every n-th fill answers S_FALSE without a sample; 0: none
  bool emptyEndsStream = true;   // whether such an answer ends the stream (EndsStream)
};

// Sample n: its first 8 bytes hold n (little-endian), the rest is left as
// the buffer was; the actual length is the type's sample size; times
// n*frameTime to (n+1)*frameTime when frameTime is set; media times n to
// n+1; sync point when n is even; discontinuity for n == 0.
class CCountingSource : public CSource {
 public:
  explicit CCountingSource(HRESULT* phr, CountingSourceOptions options = {});

  IPin* OutputPin();
  long delivered() const { return _delivered; }

 private:
  class Stream;
  friend class Stream;

  CountingSourceOptions _options;
  std::atomic<long> _delivered{0};
};

}  // namespace platform::mediabase::testing
