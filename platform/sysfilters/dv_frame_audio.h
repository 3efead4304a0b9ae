// Takes the audio out of one DV frame (the audio the DV demuxer of
// libavformat finds in it), as interleaved 16-bit samples.
//
// Used on one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sysfilters {

class DvFrameAudio {
 public:
  // The frame's audio (replacing `pcm`), its rate and channel count. False
  // when the frame is not DV; a frame without audio gives true and nothing.
  bool extract(const std::uint8_t* frame, std::size_t size, std::vector<std::uint8_t>& pcm, int& sampleRate,
               int& channels);

  struct Input {  // the memory the demuxer reads
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
  };

 private:
  Input _input;
};

}  // namespace platform::sysfilters
