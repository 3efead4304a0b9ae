// How the engines' libraries are linked: Graphery pulls no toolkit or display
// library into an engine, and neither it nor Kobase carries a copy of the
// process-wide platform runtime (a handler installed by the program would not
// reach a copy).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_lines.h"

namespace {

bool anyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(GrapheryLinkage, NeedsNoToolkitOrDisplayLibrary) {
  const auto needed = commandLines("ldd '" VZ_GRAPHERY "'");
  ASSERT_TRUE(anyContains(needed, "libvz_runtime.so")) << "ldd gave nothing useful";
  for (const char* library : {"libQt", "libX11", "libxcb", "libXext"})
    EXPECT_FALSE(anyContains(needed, library)) << library;
}

TEST(GrapheryLinkage, HoldsNoCopyOfThePlatformRuntime) {
  const char* runtimeSymbols[] = {
      "platform::messageBox(", "platform::setMessageBoxHandler(", "platform::settings::Store::instance()",
      "platform::com::registerLocalClass(", "platform::com::threadInitCount()", "CoCreateInstance",
      "OleCreatePropertyFrame", "platform::com::setPropertyFrameHandler("};
  for (const char* library : {VZ_KOBASE, VZ_GRAPHERY}) {
    SCOPED_TRACE(library);
    const auto defined = commandLines(std::string("nm -C --defined-only '") + library + "'");
    ASSERT_FALSE(defined.empty()) << "nm gave nothing";
    for (const char* symbol : runtimeSymbols) EXPECT_FALSE(anyContains(defined, symbol)) << symbol;
  }
  // The runtime itself defines them, so the names above would be found.
  const auto runtime = commandLines("nm -C --defined-only '" VZ_RUNTIME "'");
  for (const char* symbol : runtimeSymbols) EXPECT_TRUE(anyContains(runtime, symbol)) << symbol;
}

}  // namespace
