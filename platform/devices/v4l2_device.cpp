/*
 * Wraps one V4L2 capture node opened non-blocking. modes, currentMode and analog only query the
 * driver, and setMode asks for a format and checks that the driver kept it. Streaming uses
 * memory-mapped buffers: startStreaming requests, maps and queues them and turns the stream on;
 * readFrame polls, dequeues one filled buffer, copies it out and queues it again; stopStreaming
 * turns the stream off, unmaps and releases them. _buffers is the state these share, and
 * stopStreaming returns at once while it is empty, so the destructor can always call it.
 */
#include "v4l2_device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::devices {

namespace {

// Buffers asked of the driver; it may grant another count, and the count it returns is what gets
// mapped.
constexpr unsigned kBufferCount = 4;
constexpr unsigned kMaxModes = 256;

// Repeats the ioctl when a signal interrupts it, so callers never get EINTR; any other failure
// returns -1 with errno set.
int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ::ioctl(fd, request, arg);
  while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace

V4l2Device::V4l2Device(const std::string& path) { _fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }

V4l2Device::~V4l2Device() {
  stopStreaming();
  if (_fd >= 0) ::close(_fd);
}

std::vector<V4l2Mode> V4l2Device::modes() const {
  std::vector<V4l2Mode> result;
  v4l2_fmtdesc format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (format.index = 0; xioctl(_fd, VIDIOC_ENUM_FMT, &format) == 0 && result.size() < kMaxModes; ++format.index) {
    v4l2_frmsizeenum size{};
    size.pixel_format = format.pixelformat;
    for (size.index = 0; xioctl(_fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0 && result.size() < kMaxModes; ++size.index) {
      // Stepwise and continuous ranges are not listed: the first non-discrete answer ends this
      // format's sizes, so such a format adds no modes.
      if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
      V4l2Mode mode{format.pixelformat, size.discrete.width, size.discrete.height, 0};
      v4l2_frmivalenum interval{};
      interval.pixel_format = format.pixelformat;
      interval.width = mode.width;
      interval.height = mode.height;
      // Only interval index 0 is asked for; 10,000,000 times numerator over denominator gives 100
      // ns units, so 1/30 s becomes 333,333.
      if (xioctl(_fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0 && interval.type == V4L2_FRMIVAL_TYPE_DISCRETE &&
          interval.discrete.denominator != 0)
        mode.frameTime = static_cast<std::uint32_t>(10'000'000ull * interval.discrete.numerator /
                                                    interval.discrete.denominator);
      result.push_back(mode);
    }
  }
  return result;
}

std::optional<V4l2Mode> V4l2Device::currentMode() const {
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (xioctl(_fd, VIDIOC_G_FMT, &format) != 0) return std::nullopt;
  return V4l2Mode{format.fmt.pix.pixelformat, format.fmt.pix.width, format.fmt.pix.height, 0};
}

bool V4l2Device::analog() const {
  v4l2_input input{};
  // Stops at the first index the driver rejects or after 64 inputs; one tuner input, or one input
  // with any TV standard, makes the device analog.
  for (input.index = 0; xioctl(_fd, VIDIOC_ENUMINPUT, &input) == 0 && input.index < 64; ++input.index)
    if (input.type == V4L2_INPUT_TYPE_TUNER || input.std != 0) return true;
  return false;
}

std::optional<std::uint32_t> V4l2Device::setMode(const V4l2Mode& mode) {
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = mode.width;
  format.fmt.pix.height = mode.height;
  format.fmt.pix.pixelformat = mode.pixelFormat;
  format.fmt.pix.field = V4L2_FIELD_ANY;
  if (xioctl(_fd, VIDIOC_S_FMT, &format) != 0) return std::nullopt;
  // The driver may adjust: only the mode asked for is what the type says.
  if (format.fmt.pix.width != mode.width || format.fmt.pix.height != mode.height ||
      format.fmt.pix.pixelformat != mode.pixelFormat)
    return std::nullopt;
  return format.fmt.pix.bytesperline;
}

bool V4l2Device::startStreaming() {
  v4l2_requestbuffers request{};
  request.count = kBufferCount;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (xioctl(_fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) return false;
  for (unsigned i = 0; i < request.count; ++i) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = i;
    if (xioctl(_fd, VIDIOC_QUERYBUF, &buffer) != 0) return stopStreaming(), false;
    void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, _fd, buffer.m.offset);
    if (start == MAP_FAILED) return stopStreaming(), false;
    _buffers.push_back({start, buffer.length});
    if (xioctl(_fd, VIDIOC_QBUF, &buffer) != 0) return stopStreaming(), false;
  }
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (xioctl(_fd, VIDIOC_STREAMON, &type) != 0) return stopStreaming(), false;
  return true;
}

void V4l2Device::stopStreaming() {
  if (_fd < 0 || _buffers.empty()) return;
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  xioctl(_fd, VIDIOC_STREAMOFF, &type);
  for (const Buffer& b : _buffers) ::munmap(b.start, b.length);
  _buffers.clear();
  v4l2_requestbuffers release{};
  release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  release.memory = V4L2_MEMORY_MMAP;
  xioctl(_fd, VIDIOC_REQBUFS, &release);
}

long V4l2Device::readFrame(std::uint8_t* dest, std::size_t capacity, int timeoutMs) {
  pollfd p{_fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeoutMs);
  if (ready == 0) return 0;
  if (ready < 0) return errno == EINTR ? 0 : -1;
  v4l2_buffer buffer{};
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  // With the node non-blocking, EAGAIN means no filled buffer was ready, and it is reported as a
  // time-out (0) rather than an error.
  if (xioctl(_fd, VIDIOC_DQBUF, &buffer) != 0) return errno == EAGAIN ? 0 : -1;
  if (buffer.index >= _buffers.size()) return -1;
  // Copies the least of the bytes the driver filled, the mapped length and the caller's room, so a
  // small dest gets a truncated frame rather than an overrun.
  const std::size_t used = std::min<std::size_t>({buffer.bytesused, _buffers[buffer.index].length, capacity});
  std::memcpy(dest, _buffers[buffer.index].start, used);
  xioctl(_fd, VIDIOC_QBUF, &buffer);
  return static_cast<long>(used);
}

}  // namespace platform::devices
