/*
 * Picks an audio renderer by friendly name. findAudioRenderer enumerates the renderer category
 * into parallel lists of devices and names, and chooseAudioRenderer ranks the names; the device at
 * the chosen index is returned.
 */
#include "audio_renderer_choice.h"

#include "vzFilterEnumerator.h"

namespace engines {

int chooseAudioRenderer(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == "Default Sound Output") return static_cast<int>(i);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].rfind("Default", 0) != 0 && names[i].rfind("Direct", 0) != 0) return static_cast<int>(i);
  // With no names this gives -1; when every name begins with "Default" or "Direct", it gives the
  // last one.
  return static_cast<int>(names.size()) - 1;
}

koObjectPtr<vzAudioRenderFilter> findAudioRenderer() {
  koObjectPtr<vzFilterEnumerator> devices(new vzFilterEnumerator(vzFilterEnumerator::AudioRendererCategory));
  std::vector<koObjectPtr<vzFilter>> found;
  std::vector<std::string> names;
  koObjectPtr<vzFilter> device;
  while (devices->nextFilter(device)) {
    const koString& name = static_cast<vzAudioRenderFilter*>(device.get())->getFriendlyName();
    // An empty name is still stored as "", so indices stay aligned with found.
    names.emplace_back(name.isEmpty() ? "" : name.c_str());
    found.push_back(device);
  }
  const int chosen = chooseAudioRenderer(names);
  if (chosen < 0) return nullptr;
  return static_cast<vzAudioRenderFilter*>(found[static_cast<std::size_t>(chosen)].get());
}

}  // namespace engines
