// The engine's start and stop over the registered modules: the state right
// after the start, a required plug-in missing, an engine released without
// its stop, a stop while another thread changes the graph's state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "graph_state_gate.h"
#include "message_box.h"
#include "netns_test.h"
#include "pellam_testing.h"
#include "test_group.h"
#include "vzGraphManager.h"
#include "vzPointerMixerFilter.h"

using namespace pellamtest;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(registerModules());
  }
};

TEST_F(Lifecycle, StartsValidWithoutAGraph) {
  Engine engine(testOptions(testGroup()));
  ASSERT_TRUE(engine.started());
  EXPECT_TRUE(engine->getValid());
  EXPECT_FALSE(engine->receiveSenderData());
  EXPECT_EQ(engine->graphManager()->getNumFilters(), 0u);
  EXPECT_EQ(engine->getNumBuilds(), 0u);
  EXPECT_EQ(engine->getNumPointerReceivers(), 1u);
  const int port = engine->pointerPort();
  EXPECT_GE(port, 8300);
  EXPECT_LE(port, 8398);
  EXPECT_EQ(engine->pointerReceiverPorts(), (std::vector<unsigned short>{static_cast<unsigned short>(port)}));
  int count = -1, category = -1;
  koString text("x");
  engine->getErrorMessage(count, category, text);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(category, 0);
  EXPECT_TRUE(text.isEmpty());

  // The six pointer bitmaps beside the program follow the six drawn shapes,
  // each with its hot spot.
  auto* mixer = static_cast<vzPointerMixerFilter*>(engine->filter("PointerMixer"));
  ASSERT_EQ(mixer->getNumPointerShape(), 12u);
  const int origins[6][2] = {{0, 32}, {5, 32}, {0, 29}, {-16, 0}, {-16, 0}, {-16, 0}};
  for (unsigned i = 0; i < 6; ++i) {
    int x = 99, y = 99;
    mixer->getPointerShapeOrigin(6 + i, x, y);
    EXPECT_EQ(x, origins[i][0]) << "shape " << 6 + i;
    EXPECT_EQ(y, origins[i][1]) << "shape " << 6 + i;
  }
}

// Registers or unregisters one module of the build in the test's store.
bool registerModule(const char* file, bool unregister) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pellam_module_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::error_code ec;
  std::filesystem::create_symlink(std::filesystem::path(VZ_MODULE_DIR) / file, dir / file, ec);
  const std::string command = std::string("'") + VZ_REGISTER_TOOL + "' " + (unregister ? "-u " : "") + "'" +
                              dir.string() + "' > /dev/null 2>&1";
  const bool ok = std::system(command.c_str()) == 0;
  std::filesystem::remove_all(dir, ec);
  return ok;
}

// Without the pointer mixer the start fails after one box that lists it.
TEST_F(Lifecycle, MissingPointerMixerStopsTheStart) {
  ASSERT_TRUE(registerModule("PointerMixer.so", true));
  std::vector<std::string> boxes;
  const auto previous = platform::setMessageBoxHandler(
      [&](std::string_view text, std::string_view caption, platform::MessageBoxButtons) {
        boxes.push_back(std::string(caption) + "|" + std::string(text));
        return platform::MessageBoxAnswer::Ok;
      });
  {
    Engine engine(testOptions(testGroup()));
    EXPECT_FALSE(engine.started());
  }
  platform::setMessageBoxHandler(previous);
  ASSERT_TRUE(registerModule("PointerMixer.so", false));
  ASSERT_EQ(boxes.size(), 1u);
  const std::string& box = boxes[0];
  EXPECT_EQ(box.rfind("Error|The following DirectShow Filter was not found.\n\n", 0), 0u) << box;
  EXPECT_NE(box.find("\xE3\x83\xBBPointer Mixer\n"), std::string::npos) << box;
  EXPECT_TRUE(box.ends_with("\n\nRun varzel-register to register the plug-ins.")) << box;
}

// An engine let go without its stop still ends its threads first.
TEST_F(Lifecycle, ReleasedWithoutShutdown) {
  koObjectPtr<Pellam> engine(new Pellam(testOptions(testGroup())));
  ASSERT_TRUE(engine->initialize(0));
  engine = nullptr;
  koObjectPtr<Pellam> again(new Pellam(testOptions(testGroup())));
  ASSERT_TRUE(again->initialize(0));
  EXPECT_TRUE(again->shutdown());
  EXPECT_TRUE(again->shutdown()) << "a second stop does nothing";
}

// Another thread freezes the engine; its graph stop outlasts the wait of the
// host's shutdown, which must not go on meanwhile. (Before, the shutdown let
// the graph go after that wait, and the freezing thread came back to none.)
TEST_F(Lifecycle, ShutdownWaitsForAnotherThreadsGraphChange) {
  enginetest::GraphStateGate gate(false);
  Engine engine(testOptions(testGroup()));
  ASSERT_TRUE(engine.started());
  engine->setGraphStateHook([&gate](bool run) { gate.enter(run); });
  auto freezing = std::async(std::launch::async, [&] { engine->freeze(true); });
  ASSERT_TRUE(gate.waitHeld());

  auto shutdown = std::async(std::launch::async, [&] { engine.shutdown(); });
  EXPECT_EQ(shutdown.wait_for(enginetest::kPastGraphWait), std::future_status::timeout)
      << "the shutdown went on meanwhile";
  gate.release();
  freezing.get();
  shutdown.get();
  EXPECT_TRUE(engine->isFrozen());
}

}  // namespace
