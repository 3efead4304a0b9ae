// A source of solid-colour RGB24 frames, for the renderer's tests and benchmark.
#pragma once

#include <atomic>
#include <cstdint>

#include "source.h"
#include "source_stream.h"

namespace platform::devices::testing {

inline constexpr CLSID CLSID_ColourSource = platform::com::guid("{6A1D2F0B-8E44-4C77-B0C9-3D5E1A7F9B20}");

// Endless frames of `width` x `height` (bottom-up RGB24), without times.
class CColourSource : public CSource {
 public:
  CColourSource(HRESULT* phr, LONG width, LONG height);
  IPin* OutputPin();
  // 0x00RRGGBB; frames filled from now on have this colour.
  void setColour(std::uint32_t rgb) { _colour = rgb; }
  long delivered() const { return _delivered; }

 private:
  class Stream;
  LONG _width, _height;
  std::atomic<std::uint32_t> _colour{0xff0000};
  std::atomic<long> _delivered{0};
};

}  // namespace platform::devices::testing
