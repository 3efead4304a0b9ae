// A settings file loaded into the sender leaves it, and what its viewers
// show, as setting the same values by hand does. Row by row
// (settings_load_cases.h): set by hand, saved, back to where the row began,
// loaded; then the same file read by an engine as it starts. Compared: what
// the engine's getters answer (the file it writes), the status record it
// announces and, for the focus displays, what a receiver engine on the
// group builds and shows.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "Pellam.h"
#include "engine_rig.h"
#include "settings_load_cases.h"
#include "vzGraphManager.h"

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

// What a viewer shows: the size of its picture and the focus display's
// filters its graph joined.
struct View {
  unsigned width = 0, height = 0;
  std::string layout;
  bool operator==(const View&) const = default;
};

void PrintTo(const View& v, std::ostream* os) { *os << v.width << "x" << v.height << " " << v.layout; }

// What the sender and its viewer show.
struct Shown {
  Settings settings;
  std::string record;
  View view;
};

class SettingsLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(registerModules());
    ASSERT_TRUE(engine.start());
    engine->setVideoSource(engine.videoSourceNamed("Digital Clock"));
    ASSERT_TRUE(engine->writeIniFile(baseline.c_str()));
    PellamOptions options;
    options.group = engine.group();
    receiver = new Pellam(options);
    ASSERT_TRUE(receiver->initialize(0));
  }
  void TearDown() override {
    if (receiver) receiver->shutdown();
  }

  // The record the engine announces now: the second heard after the first
  // ask (one may have been on its way before).
  std::string announced() {
    const int seen = status.count();
    for (int tries = 0; tries < 50 && !status.waitBeyond(seen + 1, 200ms); ++tries) engine->sendStatus();
    return recordText(status.last());
  }

  View viewNow() {
    View v;
    receiver->graphManager()->getVideoWindowResolution(v.width, v.height);
    for (const char* name : {"Reshaper1", "Bulgelens", "Layerblend", "Reshaper2"}) {
      const vzFilter* f = receiver->filter(name);
      if (f && f->getNumInputPins() > 0 && f->isInputConnected(0)) v.layout += std::string(name) + " ";
    }
    return v;
  }
  // Once the receiver's picture stayed as it is, its graph unbuilt, for a
  // while (a rebuild follows a new status and a stream's new type).
  View settledView() {
    View v = viewNow();
    unsigned builds = receiver->getNumBuilds();
    auto since = std::chrono::steady_clock::now();
    waitFor(
        [&] {
          const View now = viewNow();
          const unsigned built = receiver->getNumBuilds();
          if (now != v || built != builds) {
            v = now;
            builds = built;
            since = std::chrono::steady_clock::now();
          }
          return v.width > 0 && std::chrono::steady_clock::now() - since >= 2s;
        },
        40s);
    return v;
  }

  Shown shown(bool view) { return {writtenSettings(*engine), announced(), view ? settledView() : View{}}; }

  // The loaded state against the one set by hand; the viewer given time to follow.
  void expectAsByHand(const Shown& byHand, bool view, const char* how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(writtenSettings(*engine), byHand.settings);
    EXPECT_EQ(announced(), byHand.record);
    if (!view) return;
    waitFor([&] { return viewNow() == byHand.view; }, 20s);
    EXPECT_EQ(settledView(), byHand.view);
  }

  TestEngine engine;
  StatusListener status{testGroup()};
  koObjectPtr<Pellam> receiver;
  const std::string baseline = scratchDirectory() + "/baseline.ini";
  const std::string file = scratchDirectory() + "/load.ini";
};

TEST_F(SettingsLoad, LeavesTheSenderAndItsViewersAsTheSameValuesSetByHand) {
  for (const LoadCase& row : loadCases()) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(engine->readIniFile(baseline.c_str()));
    for (const LoadStep& step : row.steps) step.set(*engine);
    const Shown byHand = shown(row.view);
    for (const LoadStep& step : row.steps) EXPECT_EQ(byHand.settings.at(step.key), step.value) << step.key;
    if (row.fileLines.empty()) {
      ASSERT_TRUE(engine->writeIniFile(file.c_str()));
    } else {
      std::ofstream lines(file, std::ios::trunc);
      lines << "[Sender]\n";
      for (const std::string& line : row.fileLines) lines << line << "\n";
    }

    ASSERT_TRUE(engine->readIniFile(baseline.c_str()));
    ASSERT_TRUE(engine->readIniFile(file.c_str()));
    expectAsByHand(byHand, row.view, "loaded");
    // A file of a few lines holds nothing of what an engine starts with.
    if (!row.fileLines.empty()) continue;
    engine.stop();
    ASSERT_TRUE(engine.start(0, false, file));
    expectAsByHand(byHand, row.view, "read as the engine starts");
  }
}

}  // namespace
