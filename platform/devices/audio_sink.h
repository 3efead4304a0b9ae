// Where the audio renderer's PCM goes: an ALSA playback device, or a null
// sink that takes the data at the pace a device would play it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::devices {

struct PcmFormat {
  unsigned rate = 0;
  unsigned channels = 0;
  unsigned bitsPerSample = 0;
  unsigned blockAlign = 0;  // bytes per frame
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Plays (or consumes) `bytes` bytes; returns when the sink took them.
  virtual void write(const std::uint8_t* data, std::size_t bytes) = 0;
  // Throws away what waits to be played.
  virtual void drop() = 0;
};

// The ALSA device `device` ("default", "hw:0", ...) at `format`; null when
// it does not open at that format.
std::unique_ptr<AudioSink> openAlsaPlayback(const std::string& device, const PcmFormat& format);

}  // namespace platform::devices
