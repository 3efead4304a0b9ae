#include "audio_renderer_choice.h"

namespace engines {

int chooseAudioRenderer(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == "Default Sound Output") return static_cast<int>(i);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].rfind("Default", 0) != 0 && names[i].rfind("Direct", 0) != 0) return static_cast<int>(i);
  return static_cast<int>(names.size()) - 1;
}

}  // namespace engines
