// The sender host's command line.
//
//   orrinhost [--settings FILE] [--source clock|still|file=PATH|device=NAME]
//             [--run-time SECONDS] [--help]
#pragma once

#include <string>
#include <vector>

namespace orrinhost {

struct HostOptions {
  enum class Source { Unchanged, Clock, StillPicture, File, Device };

  std::string settingsFile;  // read at start when it exists, written at the end; empty: none
  Source source = Source::Unchanged;
  std::string sourceArgument;  // the clip's path or the device's name
  int runSeconds = 0;          // 0: until quit or a signal
  bool help = false;
};

// The options, or false with a message in `error`.
bool parseOptions(const std::vector<std::string>& arguments, HostOptions& options, std::string& error);

// The settings file without --settings: varzel/orrinhost.ini in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config); empty when
// neither names an absolute folder.
std::string defaultSettingsFile(const char* configHome, const char* home);

// The rate (bit/s) the host gives each sender when it starts without a
// settings file and the rate is still the engine's own 1,048,576 bit/s, at
// which an uncompressed 320x240 picture takes two seconds: the remote
// control's "100 Mbps" (binary units), so that its rate menu shows it.
constexpr unsigned kHostMediaRate = 104'857'600;
constexpr unsigned kEngineMediaRate = 1'048'576;

// What --help prints.
std::string usage(const std::string& program);

}  // namespace orrinhost
