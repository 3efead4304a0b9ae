// The capture and playback devices of this machine, found at run time.
#pragma once

#include <string>
#include <vector>

namespace platform::devices {

struct DeviceEntry {
  std::string path;          // "/dev/video0", "plughw:0,0", "default"
  std::string friendlyName;  // what the user sees
};

// V4L2 devices under `directory` (video*) that capture video, by path.
std::vector<DeviceEntry> listVideoCaptureDevices(const std::string& directory = "/dev");
// ALSA PCM devices of every card that capture (true) or play (false).
std::vector<DeviceEntry> listAlsaDevices(bool capture);

}  // namespace platform::devices
