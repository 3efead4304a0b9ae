// ALSA mixer elements behind DeviceControls: each element's volume (of the
// direction asked, all channels together) and its switch.
#include <alsa/asoundlib.h>

#include <cstdlib>

#include "device_controls.h"

namespace platform::devices {
namespace {

// Caps how many elements list walks, so listed ids stay below 256.
constexpr unsigned kMaxElements = 128;

// Owns the mixer handle that openAlsaMixerControls hands it and closes it on destruction; _capture
// picks the capture or the playback call in every query and setter.
class AlsaMixerControls : public DeviceControls {
 public:
  AlsaMixerControls(snd_mixer_t* mixer, bool capture) : _mixer(mixer), _capture(capture) {}
  ~AlsaMixerControls() override { snd_mixer_close(_mixer); }

  // Ids: element index * 2 for the volume, + 1 for the switch.
  std::vector<DeviceControl> list() override {
    // index counts every element walked, including ones with neither volume nor switch, so an
    // element's ids stay tied to its position: the fourth element gives 6 and 7, which set relies
    // on.
    std::vector<DeviceControl> controls;
    std::uint32_t index = 0;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(_mixer); e != nullptr && index < kMaxElements;
         e = snd_mixer_elem_next(e), ++index) {
      const std::string name = snd_mixer_selem_get_name(e);
      long low = 0, high = 0, value = 0;
      // Reports the element's own range and the front-left channel's value as the current one,
      // with step 1; an element whose queries fail is left out.
      if (hasVolume(e) && volumeRange(e, &low, &high) && volume(e, &value))
        controls.push_back({index * 2, name + " Volume", DeviceControl::KindEnum::Integer, low, high, 1, value});
      int on = 0;
      if (hasSwitch(e) && switchValue(e, &on))
        controls.push_back({index * 2 + 1, name + " Switch", DeviceControl::KindEnum::Boolean, 0, 1, 1, on});
    }
    return controls;
  }

  bool set(std::uint32_t id, long value) override {
    snd_mixer_elem_t* e = snd_mixer_first_elem(_mixer);
    // Walks id / 2 elements from the first, e.g. id 7 walks 3 steps; an id past the last element
    // returns false.
    for (std::uint32_t i = 0; e != nullptr && i < id / 2; ++i) e = snd_mixer_elem_next(e);
    if (e == nullptr) return false;
    // Even ids set the volume of every channel at once; odd ids set the switch, where any nonzero
    // value means on.
    if (id % 2 == 0)
      return (_capture ? snd_mixer_selem_set_capture_volume_all(e, value)
                       : snd_mixer_selem_set_playback_volume_all(e, value)) == 0;
    return (_capture ? snd_mixer_selem_set_capture_switch_all(e, value != 0)
                     : snd_mixer_selem_set_playback_switch_all(e, value != 0)) == 0;
  }

 private:
  bool hasVolume(snd_mixer_elem_t* e) const {
    return _capture ? snd_mixer_selem_has_capture_volume(e) : snd_mixer_selem_has_playback_volume(e);
  }
  bool hasSwitch(snd_mixer_elem_t* e) const {
    return _capture ? snd_mixer_selem_has_capture_switch(e) : snd_mixer_selem_has_playback_switch(e);
  }
  bool volumeRange(snd_mixer_elem_t* e, long* low, long* high) const {
    return (_capture ? snd_mixer_selem_get_capture_volume_range(e, low, high)
                     : snd_mixer_selem_get_playback_volume_range(e, low, high)) == 0;
  }
  bool volume(snd_mixer_elem_t* e, long* value) const {
    return (_capture ? snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, value)
                     : snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, value)) == 0;
  }
  bool switchValue(snd_mixer_elem_t* e, int* on) const {
    return (_capture ? snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, on)
                     : snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, on)) == 0;
  }

  snd_mixer_t* _mixer;
  bool _capture;
};

// "hw:N" of the card a PCM name points at.
std::string cardOf(const std::string& pcm) {
  // "hw:1,0" gives atoi("1,0") = 1 and so "hw:1"; "plughw:2" gives "hw:2"; a name with no colon,
  // such as "default", gives "hw:0", and so does a non-number after the colon.
  const auto colon = pcm.find(':');
  if (colon == std::string::npos) return "hw:0";
  return "hw:" + std::to_string(std::atoi(pcm.c_str() + colon + 1));
}

}  // namespace

std::unique_ptr<DeviceControls> openAlsaMixerControls(const std::string& pcm, bool capture) {
  snd_mixer_t* mixer = nullptr;
  // Opens, attaches the PCM's card, registers simple elements and loads them; a failure at any
  // step closes the handle and returns null, and on success the controls own it.
  if (snd_mixer_open(&mixer, 0) < 0) return nullptr;
  const std::string card = cardOf(pcm);
  if (snd_mixer_attach(mixer, card.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
      snd_mixer_load(mixer) < 0) {
    snd_mixer_close(mixer);
    return nullptr;
  }
  return std::make_unique<AlsaMixerControls>(mixer, capture);
}

}  // namespace platform::devices
