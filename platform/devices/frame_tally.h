// A count of frames kept as a 64-bit counter at the start of a file that an
// environment variable names, so that a test rig can read from outside how
// many frames a program drew or made while it runs: the video renderers count
// the frames they draw into their windows in $VARZEL_DRAWN_FRAMES. Every
// tally (and every process) naming the same file adds to the same counter.
// Without the variable nothing is counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::devices {

class FrameTally {
 public:
  // The file $`variable` names, mapped at once; inactive without the variable
  // or when the file cannot be mapped.
  explicit FrameTally(const char* variable);
  FrameTally(const FrameTally&) = delete;
  FrameTally& operator=(const FrameTally&) = delete;

  // The renderers' tally of drawn frames ($VARZEL_DRAWN_FRAMES).
  static FrameTally& drawn();

  bool active() const { return _counter != nullptr; }
  // One frame; nothing when inactive.
  void add();

  // The count in a tally file; none when it cannot be read.
  static std::optional<std::uint64_t> read(const std::string& path);

 private:
  std::uint64_t* _counter = nullptr;  // in the shared mapping (kept until the process ends), touched atomically
};

}  // namespace platform::devices
