// What each proxy library exports: its engine library's flat entries with
// Quit in place of the engine's quit check, less the sender's status and the
// multi-stream host's request pops; nothing else leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_lines.h"

namespace {

TEST(ProxyLibraries, ExportTheirEnginesEntriesWithQuit) {
  const struct {
    const char* library;
    const char* prefix;
    size_t entries;
    std::vector<std::string> present;
    std::vector<std::string> absent;  // the engine library's own
  } rows[] = {
      {VZ_ORRINPROXY, "Orrin", 124, {"OrrinQuit", "OrrinGetVolumeEvaluationTime", "OrrinSetUICallbackFunction"},
       {"OrrinCheckQuit", "OrrinSendStatus"}},
      {VZ_PELLAMPROXY, "Pellam", 98, {"PellamQuit", "PellamSetCallbackFunction", "PellamIsInitialized"},
       {"PellamCheckQuit"}},
      {VZ_TESSELPROXY, "Tessel", 35, {"TesselQuit", "TesselGetAddress", "TesselCreateIPv6Address"},
       {"TesselCheckQuit", "TesselCheckRequestAddMediaReceiver", "TesselCheckRequestRemoveMediaReceiver"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.library);
    const auto names = exportedFunctions(row.library);
    EXPECT_EQ(names.size(), row.entries);
    for (const std::string& name : names) EXPECT_EQ(name.rfind(row.prefix, 0), 0u) << name;
    for (const std::string& name : row.present) EXPECT_EQ(names.count(name), 1u) << name;
    for (const std::string& name : row.absent) EXPECT_EQ(names.count(name), 0u) << name;
  }
}

}  // namespace
