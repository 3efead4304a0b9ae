// The host's command line, by table.
#include "host_options.h"

#include <gtest/gtest.h>

using orrinhost::HostOptions;
using orrinhost::parseOptions;

namespace {

// Each row gives the arguments, whether parsing succeeds, and the source, source argument,
// settings file and run time expected when it does.
TEST(HostOptions, CommandLines) {
  using Source = HostOptions::Source;
  const struct {
    std::vector<std::string> arguments;
    bool ok;
    Source source;
    std::string argument;
    std::string settings;
    int seconds;
  } cases[] = {
      {{}, true, Source::Unchanged, "", "", 0},
      {{"--source", "clock"}, true, Source::Clock, "", "", 0},
      {{"--source", "still"}, true, Source::StillPicture, "", "", 0},
      {{"--source", "file=/tmp/clip.avi"}, true, Source::File, "/tmp/clip.avi", "", 0},
      {{"--source", "device=USB Camera: Video"}, true, Source::Device, "USB Camera: Video", "", 0},
      {{"--settings", "s.ini", "--run-time", "30"}, true, Source::Unchanged, "", "s.ini", 30},
      {{"--source", "file="}, false, Source::Unchanged, "", "", 0},
      {{"--source", "camera"}, false, Source::Unchanged, "", "", 0},
      {{"--source"}, false, Source::Unchanged, "", "", 0},
      {{"--run-time", "0"}, false, Source::Unchanged, "", "", 0},
      {{"--run-time", "-5"}, false, Source::Unchanged, "", "", 0},
      {{"--run-time", "10s"}, false, Source::Unchanged, "", "", 0},
      {{"--run-time", "99999999999"}, false, Source::Unchanged, "", "", 0},
      {{"--settings", ""}, false, Source::Unchanged, "", "", 0},
      {{"--verbose"}, false, Source::Unchanged, "", "", 0},
  };
  // SCOPED_TRACE names the failing row's arguments in any failure message.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    HostOptions options;
    std::string error;
    // The error text is printed on a mismatch, showing which check refused the arguments.
    EXPECT_EQ(parseOptions(c.arguments, options, error), c.ok) << error;
    // A refused line may leave the options partly filled, so only a non-empty message is checked.
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.source, c.source);
    EXPECT_EQ(options.sourceArgument, c.argument);
    EXPECT_EQ(options.settingsFile, c.settings);
    EXPECT_EQ(options.runSeconds, c.seconds);
    // None of the table's rows asks for help, so the flag must stay false.
    EXPECT_FALSE(options.help);
  }
  HostOptions options;
  std::string error;
  // --help alone succeeds and sets the flag instead of ending with an error.
  EXPECT_TRUE(parseOptions({"--help"}, options, error));
  EXPECT_TRUE(options.help);
}

// Without --settings: the user's configuration folder, as XDG names it.
TEST(HostOptions, DefaultSettingsFile) {
  // An empty or relative XDG folder falls back to $HOME, and a relative home gives no file at all.
  const struct {
    const char* configHome;
    const char* home;
    const char* file;
  } cases[] = {
      {"/xdg", "/home/u", "/xdg/varzel/orrinhost.ini"},
      {nullptr, "/home/u", "/home/u/.config/varzel/orrinhost.ini"},
      {"", "/home/u", "/home/u/.config/varzel/orrinhost.ini"},
      {"relative/config", "/home/u", "/home/u/.config/varzel/orrinhost.ini"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.configHome ? c.configHome : "(none)") + " " + (c.home ? c.home : "(none)"));
    EXPECT_EQ(orrinhost::defaultSettingsFile(c.configHome, c.home), c.file);
  }
}

// Each option and each source form, with its "file=" and "device=" prefixes, must appear somewhere
// in the help text.
TEST(HostOptions, UsageNamesEveryOption) {
  const std::string text = orrinhost::usage("orrinhost");
  for (const char* option : {"--settings", "--source", "--run-time", "--help", "clock", "still", "file=", "device="})
    EXPECT_NE(text.find(option), std::string::npos) << option;
}

// What --settings does with an empty file (a new one) and with one it cannot
// read, as the host does it.
TEST(HostOptions, UsageSaysWhatAnEmptySettingsFileIs) {
  const std::string text = orrinhost::usage("orrinhost");
  // Cuts out the --settings paragraph: from its entry up to the start of the --source entry.
  const std::string settings = text.substr(text.find("--settings FILE  "), text.find("--source SOURCE  ") - text.find("--settings FILE  "));
  EXPECT_NE(settings.find("empty"), std::string::npos) << settings;
  EXPECT_NE(settings.find("comment lines) is a new"), std::string::npos) << settings;
  // The paragraph must not carry the phrase "unless it could".
  EXPECT_EQ(settings.find("unless it could"), std::string::npos) << settings;
}

}  // namespace
