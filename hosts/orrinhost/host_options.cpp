/*
 * Turns the sender host's command-line arguments into a HostOptions, picks the default settings
 * path from the user's folders and builds the --help text. parseOptions resets the options, then
 * walks the arguments, pairing each option that takes a value with the argument after it and
 * passing --source and --run-time values to the two local parsers. It stops at the first bad
 * argument with a message in `error`, leaving the options partly filled; a repeated option simply
 * overwrites the earlier value.
 */
#include "host_options.h"

#include <cerrno>
#include <cstdlib>

namespace orrinhost {

namespace {

// One week (604,800 s); main multiplies the run time by 1000, and 604,800,000 still fits in an
// int.
constexpr int kMaxRunSeconds = 7 * 24 * 3600;

// Only the exact words "clock" and "still", or a known prefix followed by at least one character,
// are accepted; on false the options are left untouched.
bool parseSource(const std::string& text, HostOptions& options) {
  using Source = HostOptions::Source;
  if (text == "clock") {
    options.source = Source::Clock;
    return true;
  }
  if (text == "still") {
    options.source = Source::StillPicture;
    return true;
  }
  // rfind(p, 0) == 0 tests for a prefix: "device=USB Camera: Video" gives Device with the argument
  // "USB Camera: Video", while a bare "file=" fails the size test.
  for (const auto& [prefix, kind] : {std::pair{"file=", Source::File}, std::pair{"device=", Source::Device}}) {
    const std::string p(prefix);
    if (text.rfind(p, 0) == 0 && text.size() > p.size()) {
      options.source = kind;
      options.sourceArgument = text.substr(p.size());
      return true;
    }
  }
  return false;
}

bool parseSeconds(const std::string& text, int& seconds) {
  // Digits only, so a sign, blanks or a unit such as "10s" are refused before strtol sees them.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // ERANGE catches values too big for long; the range check refuses "0" and anything above a week,
  // so "99999999999" fails either way.
  if (errno == ERANGE || value < 1 || value > kMaxRunSeconds) return false;
  seconds = static_cast<int>(value);
  return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& arguments, HostOptions& options, std::string& error) {
  // Starting from defaults keeps fields from an earlier call out of the result.
  options = HostOptions{};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // --help does not end the scan, so a bad argument after it still fails.
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    const bool takesValue = option == "--settings" || option == "--source" || option == "--run-time";
    if (!takesValue) {
      error = "unknown option " + option;
      return false;
    }
    if (i + 1 >= arguments.size()) {
      error = option + " needs a value";
      return false;
    }
    // Consuming the value here keeps it from being read as an option, even when it starts with
    // "--".
    const std::string& value = arguments[++i];
    if (option == "--settings") {
      if (value.empty()) {
        error = "--settings needs a file";
        return false;
      }
      options.settingsFile = value;
    } else if (option == "--source") {
      if (!parseSource(value, options)) {
        error = "--source takes clock, still, file=PATH or device=NAME, not " + value;
        return false;
      }
    } else if (!parseSeconds(value, options.runSeconds)) {
      error = "--run-time takes whole seconds from 1 to " + std::to_string(kMaxRunSeconds) + ", not " + value;
      return false;
    }
  }
  return true;
}

// An empty or relative $XDG_CONFIG_HOME falls through to $HOME; an empty result leaves main
// without a settings file to read or save.
std::string defaultSettingsFile(const char* configHome, const char* home) {
  // XDG folders are absolute; a relative one is ignored.
  if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/varzel/orrinhost.ini";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/varzel/orrinhost.ini";
  return {};
}

std::string usage(const std::string& program) {
  return "usage: " + program +
         " [--settings FILE] [--source SOURCE] [--run-time SECONDS] [--help]\n"
         "Runs the sender engine: sends the picture and sound to its multicast group,\n"
         "answers remote controls and shows the local view on the X display $DISPLAY\n"
         "names; without one, or where it cannot be opened (said once), it runs without\n"
         "a window.\n"
         "\n"
         "  --settings FILE     the settings file (section \"Sender\"): read at start when\n"
         "                      it exists, written when the host ends; one that is\n"
         "                      empty (or holds only blank and comment lines) is a new\n"
         "                      one, started with the defaults; one it cannot read is\n"
         "                      left as it is (and the host ends with 1); its group\n"
         "                      also carries the remote control (default:\n"
         "                      $XDG_CONFIG_HOME/varzel/orrinhost.ini, else\n"
         "                      ~/.config/varzel/orrinhost.ini)\n"
         "  --source SOURCE     the video source: clock (the digital clock), still (the\n"
         "                      still picture), file=PATH (plays a video clip, then the\n"
         "                      source before it), device=NAME (a capture device by name)\n"
         "  --run-time SECONDS  ends after that many seconds from its start\n"
         "  --help              this text\n"
         "\n"
         "The host ends on a remote quit, SIGINT, SIGTERM or SIGHUP; its settings are saved.\n"
         "Started without a settings file, it sends each stream at up to 104,857,600\n"
         "bit/s (where the stored rate is the engine's 1,048,576 bit/s), so\n"
         "that an uncompressed picture reaches the viewers of a local network in time.\n";
}

}  // namespace orrinhost
