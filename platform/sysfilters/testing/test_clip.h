// Media files and pictures made by tests: a clip written with libavformat
// (video of a moving pattern and a tone), and the pattern as an RGB24 DIB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::sysfilters::testing {

struct ClipSpec {
  std::string container = "avi";       // libavformat muxer name
  std::string videoEncoder = "mjpeg";  // empty: no video
  int width = 320, height = 240;
  int fps = 25;
  int frames = 25;
  std::string audioEncoder = "pcm_s16le";  // empty: no audio
  int sampleRate = 44100;
  int channels = 2;
  double seconds = 1.0;  // of audio
};

// Writes the clip; false when a muxer or encoder is missing or writing failed.
bool writeClip(const std::string& path, const ClipSpec& spec);

// Picture `n` of the pattern as an RGB24 DIB (bottom-up, rows padded to 4).
std::vector<std::uint8_t> patternDib(int width, int height, int n);

// Peak signal-to-noise ratio of two equal-sized buffers, in dB (99 when equal).
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace platform::sysfilters::testing
