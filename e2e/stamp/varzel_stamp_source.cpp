// varzel-stamp-source: writes the stamp camera's pictures (stamp_code.h) to
// standard output as raw 24-bit frames (blue, green, red; rows from the
// top), paced at their rate: the same picture for a pipeline made of other
// tools, such as the GStreamer baseline of the glass-to-glass benchmark.
//
//   varzel-stamp-source WIDTHxHEIGHT@RATE [SECONDS]
//   varzel-stamp-source --help
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "stamp_code.h"

namespace {

constexpr char kUsage[] =
    "usage: varzel-stamp-source WIDTHxHEIGHT@RATE [SECONDS]\n"
    "Writes the stamped test pictures to standard output as raw 24-bit frames\n"
    "(blue, green, red; rows from the top) at RATE a second for SECONDS (3600 by\n"
    "default): 64x16 to 4096x4096, 1 to 120 a second.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int width = 0, height = 0, rate = 0, seconds = 3600;
  if (argc < 2 || std::sscanf(argv[1], "%dx%d@%d", &width, &height, &rate) != 3 || width < 64 || height < 16 ||
      width > 4096 || height > 4096 || rate < 1 || rate > 120 || (argc > 2 && std::sscanf(argv[2], "%d", &seconds) != 1)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::size_t stride = static_cast<std::size_t>(width) * 3;  // no padding: rows as raw video has them
  std::vector<std::uint8_t> frame(stride * height);
  const auto period = std::chrono::microseconds(1'000'000 / rate);
  auto next = std::chrono::steady_clock::now();
  const auto end = next + std::chrono::seconds(seconds);
  for (std::uint32_t n = 0; std::chrono::steady_clock::now() < end; ++n) {
    std::this_thread::sleep_until(next);
    next += period;
    stamp::drawPictureTopDown(frame.data(), stride, width, height, n);
    for (std::size_t done = 0; done < frame.size();) {
      const ssize_t written = write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
      if (written <= 0) return 0;  // the reader went away
      done += static_cast<std::size_t>(written);
    }
  }
  return 0;
}
