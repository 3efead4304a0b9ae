#include "null_audio_sink.h"

#include <algorithm>
#include <thread>

namespace platform::devices {

NullAudioSink::NullAudioSink(const PcmFormat& format)
    : _bytesPerSecond(static_cast<double>(format.rate) * std::max(format.blockAlign, 1u)) {}

void NullAudioSink::write(const std::uint8_t*, std::size_t bytes) {
  if (_bytesPerSecond <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  // After a pause the sink starts again from now, not from where it stopped.
  _playedAt = std::max(_playedAt, now) +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(static_cast<double>(bytes) / _bytesPerSecond));
  std::this_thread::sleep_until(_playedAt);
}

void NullAudioSink::drop() { _playedAt = {}; }

}  // namespace platform::devices
