// varzel-watch: reads the time stamps (stamp_code.h) that programs' windows
// show, and tells per window how many frames it showed, how many it missed
// and how old they were when they showed (glass-to-glass latency).
//
//   varzel-watch [--seconds S] [--warm-up S] [--interval MS] [--find S]
//                [--arrange] [--screenshots DIR] NAME=pid:PID|NAME=title:TEXT ...
//   varzel-watch --help
//
// One line per window: "NAME shown=N missed=M p50_ms=X p99_ms=Y max_ms=Z",
// or "NAME not-found" when no stamped picture showed in its windows within
// --find seconds. --arrange first lays the windows out side by side;
// --screenshots saves each window as DIR/NAME.png at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "frame_meter.h"
#include "window_watch.h"

namespace {

struct Target {
  std::string name;
  pid_t pid = 0;
  std::string title;
  std::vector<watch::WindowBox> windows;
  std::optional<watch::StampPlace> place;
  watch::FrameMeter meter;
};

std::vector<watch::WindowBox> windowsOf(watch::WindowWatch& x, const Target& t) {
  return t.pid ? x.windowsOf(t.pid) : x.windowsNamed(t.title);
}

constexpr char kUsage[] =
    "usage: varzel-watch [--seconds S] [--warm-up S] [--interval MS] [--find S] [--arrange]\n"
    "                    [--screenshots DIR] NAME=pid:PID|NAME=title:TEXT ...\n"
    "Reads the time stamps the named windows show on the X display $DISPLAY names\n"
    "and tells per window the frames shown, missed and their latency.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Lays the targets' largest windows out in rows from the top left.
void arrange(watch::WindowWatch& x, std::vector<Target>& targets) {
  const int screenWidth = x.screenSize().first;
  int left = 0, top = 0, rowHeight = 0;
  for (Target& t : targets) {
    t.windows = windowsOf(x, t);
    if (t.windows.empty()) continue;
    const watch::WindowBox& w = t.windows.front();
    if (left > 0 && left + w.width > screenWidth) {
      left = 0;
      top += rowHeight;
      rowHeight = 0;
    }
    x.move(w.window, left, top);
    left += w.width + 4;
    rowHeight = std::max(rowHeight, w.height + 4);
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10, warmUp = 1, find = 10;
  int intervalMs = 4;
  bool doArrange = false;
  std::string screenshots;
  std::vector<Target> targets;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--seconds" && hasValue) seconds = std::atof(argv[++i]);
    else if (a == "--warm-up" && hasValue) warmUp = std::atof(argv[++i]);
    else if (a == "--find" && hasValue) find = std::atof(argv[++i]);
    else if (a == "--interval" && hasValue) intervalMs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--screenshots" && hasValue) screenshots = argv[++i];
    else if (a == "--arrange") doArrange = true;
    else {
      const auto eq = a.find('=');
      if (eq == std::string::npos || eq == 0) return usage();
      Target t;
      t.name = a.substr(0, eq);
      const std::string what = a.substr(eq + 1);
      if (what.rfind("pid:", 0) == 0) t.pid = static_cast<pid_t>(std::atoi(what.c_str() + 4));
      else if (what.rfind("title:", 0) == 0) t.title = what.substr(6);
      else return usage();
      if (t.pid <= 0 && t.title.empty()) return usage();
      targets.push_back(std::move(t));
    }
  }
  if (targets.empty()) return usage();
  watch::WindowWatch x;
  if (!x.ok()) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "varzel-watch: cannot open the X display %s\n",
                 display != nullptr && *display != '\0' ? display : "(DISPLAY is not set)");
    return 1;
  }
  if (doArrange) arrange(x, targets);

  using clock = std::chrono::steady_clock;
  const auto findEnd = clock::now() + std::chrono::duration<double>(find);
  for (bool missing = true; missing && clock::now() < findEnd;) {
    missing = false;
    for (Target& t : targets) {
      if (t.place) continue;
      t.windows = windowsOf(x, t);
      t.place = x.findStamp(t.windows);
      missing = missing || !t.place;
    }
    if (missing) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  const auto start = clock::now();
  const auto warmUpEnd = start + std::chrono::duration<double>(warmUp);
  const auto end = warmUpEnd + std::chrono::duration<double>(seconds);
  bool warm = warmUp <= 0;
  for (auto next = start; clock::now() < end; next += std::chrono::milliseconds(intervalMs)) {
    if (!warm && clock::now() >= warmUpEnd) {
      warm = true;
      for (Target& t : targets) t.meter.restart();
    }
    for (Target& t : targets)
      if (t.place) t.meter.observe(x.readStamp(*t.place), stamp::nowMicros());
    std::this_thread::sleep_until(next + std::chrono::milliseconds(intervalMs));
  }

  int failures = 0;
  for (Target& t : targets) {
    if (!screenshots.empty()) {
      if (t.windows.empty()) t.windows = windowsOf(x, t);
      if (!t.windows.empty()) x.savePng(t.windows.front().window, screenshots + "/" + t.name + ".png");
    }
    if (!t.place) {
      std::printf("%s not-found\n", t.name.c_str());
      ++failures;
      continue;
    }
    const watch::MeterFigures f = t.meter.figures();
    std::printf("%s shown=%d missed=%d p50_ms=%.1f p99_ms=%.1f max_ms=%.1f\n", t.name.c_str(), f.shown, f.missed,
                f.p50Ms, f.p99Ms, f.maxMs);
  }
  return failures ? 1 : 0;
}
