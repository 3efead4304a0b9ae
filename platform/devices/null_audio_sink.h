// A sink that plays nothing but takes data no faster than real time, so a
// graph without a sound device keeps its pace.
#pragma once

#include <chrono>

#include "audio_sink.h"

namespace platform::devices {

class NullAudioSink : public AudioSink {
 public:
  explicit NullAudioSink(const PcmFormat& format);
  void write(const std::uint8_t* data, std::size_t bytes) override;
  void drop() override;

 private:
  double _bytesPerSecond;
  // When everything written so far would have been played; unset (epoch) when idle.
  std::chrono::steady_clock::time_point _playedAt{};
};

}  // namespace platform::devices
