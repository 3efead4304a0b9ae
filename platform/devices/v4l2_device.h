// An open V4L2 capture device: its modes, whether it is analog, and
// memory-mapped streaming of frames in the mode chosen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "v4l2_modes.h"

namespace platform::devices {

class V4l2Device {
 public:
  // Opens `path`; isOpen() tells whether that worked.
  explicit V4l2Device(const std::string& path);
  ~V4l2Device();
  V4l2Device(const V4l2Device&) = delete;
  V4l2Device& operator=(const V4l2Device&) = delete;

  bool isOpen() const { return _fd >= 0; }
  // Discrete sizes of every pixel format (frame time of the first interval).
  std::vector<V4l2Mode> modes() const;
  std::optional<V4l2Mode> currentMode() const;
  // A tuner or TV-standard input: an analog video decoder.
  bool analog() const;
  // Sets the mode; the driver's bytes per line on success.
  std::optional<std::uint32_t> setMode(const V4l2Mode& mode);

  bool startStreaming();
  void stopStreaming();
  // Copies the next frame into `dest` (at most `capacity` bytes), waiting up
  // to `timeoutMs`; the bytes copied, 0 on time-out, -1 on error.
  long readFrame(std::uint8_t* dest, std::size_t capacity, int timeoutMs);

 private:
  struct Buffer {
    void* start = nullptr;
    std::size_t length = 0;
  };
  int _fd = -1;
  std::vector<Buffer> _buffers;  // mapped while streaming
};

}  // namespace platform::devices
