// varzel-demo: runs the whole system on this machine and reports what it
// saw. Run by tools/demo inside a private network namespace, on an X display
// (a virtual one when there is none):
//
//   varzel-demo OUTPUT_FOLDER [SECONDS]
//   varzel-demo --help
//
// The sender host shows the digital clock with a caption (or the first
// camera, when the machine has one), two receiver desks and a multi-stream
// desk receive it, and the presenter's pointer circles over the sender's
// window. Each focus display is shown in turn and every window saved as a
// PNG file; then the stamp camera stands in for the source for SECONDS
// (default 10), and the frames each receiver window showed are counted
// and timed from their time stamps. Everything ends with remote quits, and
// OUTPUT_FOLDER/summary.txt tells what happened. SIGTERM, SIGINT or SIGHUP
// ends every program it started (the rig does) and says where its output is.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "system_rig.h"

namespace {

using namespace e2e;

constexpr const char* kGroup = "234.5.6.7";
constexpr const char* kCaption = "Varzel: one presenter's picture for every viewer";
const char* const kFocusNames[] = {"none", "partial zoom", "non-linear zoom", "blended views"};

class Summary {
 public:
  explicit Summary(const std::string& path) : _file(path) {}
  void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::puts(text);
    std::fflush(stdout);
    _file << text << "\n";
    _file.flush();
  }
  void check(bool ok, const std::string& what) {
    line("  %-4s %s", ok ? "ok" : "FAIL", what.c_str());
    if (!ok) ++failures;
  }
  int failures = 0;

 private:
  std::ofstream _file;
};

// The first video capture device of the machine, by its name ("" for none).
std::string cameraName() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/video4linux", ec)) {
    std::ifstream name(entry.path() / "name");
    std::string text;
    if (std::getline(name, text) && !text.empty()) return text;
  }
  return "";
}

constexpr int kMostSeconds = 3600;
constexpr const char* kUsage =
    "usage: varzel-demo OUTPUT_FOLDER [SECONDS]\n"
    "Runs the sender host, two receiver desks and a multi-stream desk on this\n"
    "machine (in a private network namespace, on an X display), shows each focus\n"
    "display, counts the frames each receiver shows for SECONDS (1 to 3600,\n"
    "default 10) and writes OUTPUT_FOLDER/summary.txt, screenshots and logs.\n"
    "  -h, --help  this text\n";

struct Arguments {
  std::string out;
  int seconds = 10;
};

// The command line; none, with the exit status in `status` (0 after --help,
// 2 for what it cannot take, said on standard error).
std::optional<Arguments> parseArguments(int argc, char** argv, int& status) {
  std::vector<std::string> positional;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "-h" || argument == "--help")) {
      std::fputs(kUsage, stdout);
      status = 0;
      return std::nullopt;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      std::fprintf(stderr, "varzel-demo: unknown option '%s'\n%s", argument.c_str(), kUsage);
      status = 2;
      return std::nullopt;
    } else {
      positional.push_back(argument);
    }
  }
  status = 2;
  if (positional.empty() || positional.size() > 2 || positional[0].empty()) {
    std::fprintf(stderr, "varzel-demo: %s\n%s",
                 positional.size() > 2 ? "too many arguments" : "no output folder given", kUsage);
    return std::nullopt;
  }
  Arguments arguments{positional[0]};
  if (positional.size() == 2) {
    const std::string& text = positional[1];
    char* end = nullptr;
    errno = 0;
    const long seconds = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || seconds < 1 || seconds > kMostSeconds) {
      std::fprintf(stderr, "varzel-demo: SECONDS must be a whole number from 1 to %d, not '%s'\n%s", kMostSeconds,
                   text.c_str(), kUsage);
      return std::nullopt;
    }
    arguments.seconds = static_cast<int>(seconds);
  }
  return arguments;
}

int indexNamed(int count, const std::function<std::string(int)>& nameOf, const std::string& name) {
  for (int i = 0; i < count; ++i)
    if (nameOf(i) == name) return i;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<Arguments> arguments = parseArguments(argc, argv, status);
  if (!arguments) return status;
  const std::string& out = arguments->out;
  const int seconds = arguments->seconds;
  std::filesystem::create_directories(out);
  Summary summary(out + "/summary.txt");
  SystemRig rig(out + "/run");
  sayOnSignalEnd("stopped by a signal; every program it started is ended. What it found so far is in " + out +
                 "/summary.txt, screenshots and logs in " + rig.folder());
  if (!rig.ready()) {
    summary.line("cannot start: plug-ins not registered or no X display (see %s)", rig.folder().c_str());
    return 1;
  }

  const std::string camera = cameraName();
  const std::string source = camera.empty() ? "clock" : "device=" + camera;
  summary.line("Varzel end to end: sender, two receiver desks, one multi-stream desk on group %s", kGroup);
  summary.line("Start");
  Program& sender = rig.startSender(source, {std::string("Caption=") + kCaption, "CaptionOn=true", "FocusTransmissionOn=true"});
  const auto senderWindow = rig.waitForWindow(sender);
  summary.check(senderWindow.has_value(), "sender host (orrinhost) shows the " +
                                              (camera.empty() ? std::string("digital clock") : "camera " + camera));
  std::vector<Program*> desks{&rig.startReceiver(), &rig.startReceiver()};
  for (Program* desk : desks) summary.check(rig.waitForWindow(*desk).has_value(), desk->name() + " (pellamdesk) started");
  Program& multi = rig.startMultiReceiver();
  summary.check(rig.waitForWindow(multi).has_value(), "multi-stream desk (tesseldesk) started");
  rig.multiReceiver()._requestAddMediaReceiver(kGroup);
  summary.check(waitUntil([&] { return rig.multiReceiver().getNumMediaReceiver() == 1; }, std::chrono::seconds(20)),
                "multi-stream desk receives the sender's group");
  summary.check(waitUntil([&] { return rig.receivers().receiveVideo(); }, std::chrono::seconds(20)),
                "receivers receive the video");
  if (!senderWindow) return 1;

  summary.line("Focus displays (the presenter's pointer circling over the sender's window)");
  {
    PointerCircle pointer(*senderWindow);
    for (int focus : {0, 1, 2, 3}) {
      rig.sender().setFocusDisplay(focus);
      std::this_thread::sleep_for(std::chrono::seconds(4));  // rebuilt, shown, a few pointer moves
      const bool receiving = rig.receivers().receiveVideo() && rig.receivers().getValid();
      const int rate = rig.receivers().getVideoReceiverMainFrameRate();
      const std::string prefix = "focus" + std::to_string(focus) + "-";
      for (Program* p : {&sender, desks[0], desks[1], &multi}) rig.screenshot(*p, prefix + p->name());
      summary.check(rig.sender().getFocusDisplay() == focus && receiving,
                    std::string(kFocusNames[focus]) + ": receivers valid and receiving, " + std::to_string(rate) +
                        " frames/s, the presenter's pointer " + std::to_string(rig.sender().getPointerSenderFrameRate()) +
                        " samples/s sent and " + std::to_string(rig.receivers().getPointerFocusReceiverFrameRate()) +
                        " received; " + prefix + "*.png");
    }
    rig.sender().setFocusDisplay(0);
  }
  summary.line("  caption at the multi-stream desk: \"%s\"", text(rig.multiReceiver().getMediaReceiverCaption(0)).c_str());

  summary.line("Frames and latency (the stamp camera as the source for %d s)", seconds);
  const int stampCamera = indexNamed(
      rig.sender().getNumVideoSources(),
      [&](int i) { return text(rig.sender().getVideoSourceFriendlyName(i)); }, "Stamp Camera");
  summary.check(stampCamera >= 0, "stamp camera listed among the sender's video sources");
  if (stampCamera >= 0) {
    const int before = rig.sender().getVideoSource();
    rig.sender().setVideoSource(stampCamera);
    rig.watchFrames(*desks[0], 10, std::chrono::seconds(20));  // shown everywhere
    // Counted inside the sender as its stamp camera makes them, as the benchmarks count.
    const auto madeBefore = rig.framesMade(sender);
    const std::vector<Showing> shown = rig.watchAll({desks[0], desks[1], &multi}, std::chrono::seconds(seconds));
    const auto madeAfter = rig.framesMade(sender);
    if (madeBefore && madeAfter)
      summary.line("  sender: %llu frames made (counted inside the sender)",
                   static_cast<unsigned long long>(*madeAfter - *madeBefore));
    else
      summary.line("  sender: its frames were not counted (no tally of the stamp camera)");
    const std::string names[] = {"receiver1 (pellamdesk)", "receiver2 (pellamdesk)", "multi-stream panel"};
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const auto& f = shown[i].figures;
      const double loss = f.shown + f.missed ? 100.0 * f.missed / (f.shown + f.missed) : 0;
      summary.line("  %-24s %5d frames shown, %4d missed (%.1f %%), latency p50 %.1f ms, p99 %.1f ms", names[i].c_str(), f.shown,
                   f.missed, loss, f.p50Ms, f.p99Ms);
      summary.check(f.shown > 0, names[i] + " shows the stamped frames");
    }
    summary.line("  receive monitors: multi-stream panel %d packets dropped; a receiver desk %d packets dropped",
                 rig.multiReceiver().getMediaReceiverNumDropPackets(0), rig.receivers().getVideoReceiverMainNumDropPackets());
    for (Program* p : {&sender, desks[0], desks[1], &multi}) rig.screenshot(*p, "stamp-" + p->name());
    rig.sender().setVideoSource(before);
  }

  summary.line("End (remote quits)");
  rig.multiReceiver().quit();
  rig.receivers().quit();
  for (Program* p : {desks[0], desks[1], &multi}) summary.check(p->waitForExit(std::chrono::seconds(20)) == 0, p->name() + " ended");
  rig.sender().quit();
  summary.check(sender.waitForExit(std::chrono::seconds(20)) == 0, "sender host ended, its settings saved");
  summary.line("%s: %d failure(s); screenshots and logs in %s", summary.failures ? "FAILED" : "passed", summary.failures,
               rig.folder().c_str());
  return summary.failures ? 1 : 0;
}
