// A libavcodec audio decoder giving interleaved signed 16-bit samples at the
// stream's rate and channel count (libswresample converts other formats).
//
// Used on one thread at a time (the filter's streaming thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ff_handles.h"

namespace platform::sysfilters {

class AudioDecoder {
 public:
  // Interleaved 16-bit samples and the time of the packet they came from.
  using PcmSink = std::function<bool(const std::uint8_t* data, std::size_t size, std::int64_t time)>;
  static constexpr std::int64_t kNoTime = INT64_MIN;

  bool open(int codecId, int sampleRate, int channels, std::span<const std::uint8_t> extradata = {}, int blockAlign = 0,
            int bitsPerSample = 0);
  bool isOpen() const { return _context != nullptr; }

  // Decodes one packet; damaged data is dropped. False when the sink refused.
  bool decode(const std::uint8_t* data, std::size_t size, std::int64_t time, const PcmSink& sink);
  bool drain(const PcmSink& sink);
  void reset();

 private:
  bool receive(const PcmSink& sink);

  CodecContextPtr _context;
  FramePtr _frame;
  PacketPtr _packet;
  SwrPtr _resampler;
  int _channels = 0;
  std::vector<std::uint8_t> _pcm;
};

}  // namespace platform::sysfilters
