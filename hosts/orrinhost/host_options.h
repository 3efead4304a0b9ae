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

// What --help prints.
std::string usage(const std::string& program);

}  // namespace orrinhost
