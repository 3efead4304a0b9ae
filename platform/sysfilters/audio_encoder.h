// A libavcodec audio encoder taking interleaved signed 16-bit samples in
// any amounts; it cuts them into the codec's frames and gives packets with
// the time of their first sample.
//
// Used on one thread at a time (the filter's streaming thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "codec_table.h"
#include "ff_handles.h"

namespace platform::sysfilters {

class AudioEncoder {
 public:
  using PacketSink = std::function<bool(const std::uint8_t* data, std::size_t size, std::int64_t time)>;

  // `bitRate` 0 chooses one (128 kbit/s per stereo pair).
  bool open(const CodecEntry& entry, int sampleRate, int channels, std::int64_t bitRate = 0);
  bool isOpen() const { return _context != nullptr; }
  int bitRate() const;

  // Adds samples starting at `time` (100 ns; the first call's time anchors
  // the stream, later times follow the sample count).
  bool encode(const std::uint8_t* pcm, std::size_t size, std::int64_t time, const PacketSink& sink);
  // Encodes what is left (padded with silence) and the codec's delay; closes.
  bool drain(const PacketSink& sink);

 private:
  bool sendFrame(const std::uint8_t* pcm, int samples, const PacketSink& sink);
  bool receive(const PacketSink& sink);

  CodecContextPtr _context;
  FramePtr _frame;
  PacketPtr _packet;
  SwrPtr _resampler;
  int _channels = 0;
  int _rate = 0;
  int _frameSamples = 0;
  std::vector<std::uint8_t> _pending;  // samples short of one frame
  bool _anchored = false;
  std::int64_t _anchor = 0;   // time of sample 0
  std::int64_t _samples = 0;  // samples sent to the codec
};

}  // namespace platform::sysfilters
