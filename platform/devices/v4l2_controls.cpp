// V4L2 controls behind DeviceControls.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "device_controls.h"

namespace platform::devices {
namespace {

// Caps the list, so a driver that keeps answering the next-control query cannot grow it without
// bound.
constexpr unsigned kMaxControls = 128;

class V4l2Controls : public DeviceControls {
 public:
  explicit V4l2Controls(int fd) : _fd(fd) {}
  ~V4l2Controls() override { ::close(_fd); }

  std::vector<DeviceControl> list() override {
    std::vector<DeviceControl> controls;
    v4l2_queryctrl query{};
    // An id of just the flag asks the driver for its first control.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (controls.size() < kMaxControls && ::ioctl(_fd, VIDIOC_QUERYCTRL, &query) == 0) {
      // Only enabled, writable integer, boolean and menu controls are listed; menus are reported
      // as Integer.
      const bool shown = (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)) == 0 &&
                         (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN ||
                          query.type == V4L2_CTRL_TYPE_MENU);
      if (shown) {
        // Starts at the default; the read's result is unchecked, so the default stands if it
        // fails.
        v4l2_control current{query.id, query.default_value};
        ::ioctl(_fd, VIDIOC_G_CTRL, &current);
        const auto* name = reinterpret_cast<const char*>(query.name);
        // The name field need not end in a terminator, so strnlen bounds it; a step of zero or
        // less becomes 1.
        controls.push_back({query.id, std::string(name, strnlen(name, sizeof query.name)),
                            query.type == V4L2_CTRL_TYPE_BOOLEAN ? DeviceControl::KindEnum::Boolean
                                                                 : DeviceControl::KindEnum::Integer,
                            query.minimum, query.maximum, query.step > 0 ? static_cast<long>(query.step) : 1,
                            current.value});
      }
      // The driver put the found id in query.id; adding the flag asks for the one after it.
      query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
  }

  bool set(std::uint32_t id, long value) override {
    // The value is narrowed to 32 bits; any failed ioctl answers false.
    v4l2_control control{id, static_cast<__s32>(value)};
    return ::ioctl(_fd, VIDIOC_S_CTRL, &control) == 0;
  }

 private:
  int _fd;
};

}  // namespace

std::unique_ptr<DeviceControls> openV4l2Controls(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // A path that cannot be opened yields null.
  if (fd < 0) return nullptr;
  return std::make_unique<V4l2Controls>(fd);
}

}  // namespace platform::devices
