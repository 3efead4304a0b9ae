// What an engine or proxy library built with the helpers exports: its flat
// entries, all of them, and nothing else (the static libraries it carries and
// its C++ code stay inside). And a proxy library's program calls through them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "command_lines.h"

namespace {

TEST(FlatLibrary, ExportsItsEntriesAndNothingElse) {
  struct Row {
    const char* library;
    size_t entries;
    const char* onlyHere;
  };
  for (const Row& row : {Row{VZ_SAMPLE_ENGINE, 37, "TesselCheckRequestAddMediaReceiver"},
                         Row{VZ_SAMPLE_PROXY, 35, "TesselQuit"}}) {
    SCOPED_TRACE(row.library);
    const auto names = exportedFunctions(row.library);
    EXPECT_EQ(names.size(), row.entries);
    for (const std::string& name : names) EXPECT_EQ(name.rfind("Tessel", 0), 0u) << name;
    EXPECT_EQ(names.count("TesselGetMediaReceiverVideoSize"), 1u);
    EXPECT_EQ(names.count(row.onlyHere), 1u);
  }
}

}  // namespace
