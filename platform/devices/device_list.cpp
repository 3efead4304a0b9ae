/*
 * Finds capture and playback devices at run time. V4L2 nodes are found by opening each video*
 * entry and asking its capabilities. ALSA PCMs are found by walking every card's devices through
 * the card's control interface. Each result pairs the path a filter opens with the name the user
 * sees.
 */
#include "device_list.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace platform::devices {

std::vector<DeviceEntry> listVideoCaptureDevices(const std::string& directory) {
  std::vector<DeviceEntry> devices;
  std::error_code error;
  // The error_code overload makes a missing or unreadable directory give an empty list instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    // rfind at position 0 is a prefix test: "video0" and "video12" pass, "vbi0" does not.
    if (name.rfind("video", 0) != 0) continue;
    const int fd = ::open(entry.path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability caps{};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!ok) continue;
    // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone, while capabilities
    // covers the whole device.
    const std::uint32_t deviceCaps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    // Metadata nodes of the same camera answer too, without video capture.
    if ((deviceCaps & V4L2_CAP_VIDEO_CAPTURE) == 0) continue;
    // The card name may fill its array without a terminator, so strnlen bounds it to the array
    // size.
    const auto* card = reinterpret_cast<const char*>(caps.card);
    devices.push_back({entry.path().string(), std::string(card, strnlen(card, sizeof caps.card))});
  }
  // Plain string order: "/dev/video10" sorts before "/dev/video2".
  std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return devices;
}

std::vector<DeviceEntry> listAlsaDevices(bool capture) {
  std::vector<DeviceEntry> devices;
  const auto stream = capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
  int card = -1;
  // snd_card_next starts from -1 and sets card back to -1 after the last card.
  while (snd_card_next(&card) == 0 && card >= 0) {
    const std::string ctlName = "hw:" + std::to_string(card);
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, ctlName.c_str(), 0) < 0) continue;
    snd_ctl_card_info_t* cardInfo = nullptr;
    snd_ctl_card_info_alloca(&cardInfo);
    // Without card info the name falls back to "hw:N".
    const std::string cardName = snd_ctl_card_info(ctl, cardInfo) == 0 ? snd_ctl_card_info_get_name(cardInfo) : ctlName;
    int device = -1;
    while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
      snd_pcm_info_t* info = nullptr;
      snd_pcm_info_alloca(&info);
      snd_pcm_info_set_device(info, static_cast<unsigned>(device));
      snd_pcm_info_set_subdevice(info, 0);
      snd_pcm_info_set_stream(info, stream);
      // The query fails for a device without this stream direction, so playback-only devices drop
      // out of the capture list and the reverse.
      if (snd_ctl_pcm_info(ctl, info) < 0) continue;
      // The plughw path lets ALSA convert formats; card 1 device 0 gives "plughw:1,0".
      devices.push_back({"plughw:" + std::to_string(card) + "," + std::to_string(device),
                         cardName + ": " + snd_pcm_info_get_name(info)});
    }
    snd_ctl_close(ctl);
  }
  return devices;
}

}  // namespace platform::devices
