// The audio renderer an engine takes among the listed devices.
#include "audio_renderer_choice.h"

#include <gtest/gtest.h>

namespace {

// One table row: what labels a failure, names lists the devices in order, and expected is the
// index the choice should return, or -1 for none.
struct Case {
  const char* what;
  std::vector<std::string> names;
  int expected;
};

TEST(AudioRendererChoice, Table) {
  // By these rows, "Default Sound Output" wins wherever it stands; otherwise a name starting with
  // neither Default nor Direct is chosen, and when every name starts so, the last one.
  const Case cases[] = {
      {"no device", {}, -1},
      {"the system default first", {"Default Sound Output", "HDA Intel: ALC892 Analog"}, 0},
      {"the system default anywhere", {"hw:0,0", "Default Sound Output"}, 1},
      {"neither Default nor Direct", {"Default DirectSound Device", "DirectSound: Speakers", "Speakers"}, 2},
      {"all Default or Direct: the last", {"Default DirectSound Device", "DirectSound: Speakers"}, 1},
      {"only one Default-named device", {"Default WaveOut Device"}, 0},
      {"prefix is compared, not the whole name", {"Defaults", "Directory"}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(engines::chooseAudioRenderer(c.names), c.expected) << c.what;
}

}  // namespace
