// The system run as a whole, for the system tests and the demonstration:
// its programs started as processes with a settings store of their own,
// their windows laid out side by side on the X display and watched there,
// and remote controls of the engines on their default groups (the caller
// runs in a private network namespace where nothing else uses them).
//
// Threads: the test's own thread only.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OrrinStub.h"
#include "PellamStub.h"
#include "TesselStub.h"
#include "frame_meter.h"
#include "koObjectPtr.h"
#include "window_watch.h"

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The text of a remote call's string result ("" for the empty one, which has no buffer).
inline std::string text(const koString& s) { return s.c_str() ? s.c_str() : ""; }

// Polls until the condition holds or `limit` passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string loadAverage();

// A memory figure of a process in KiB ("VmRSS:" its resident memory,
// "VmHWM:" the peak of it), -1 once it is gone.
long memoryKiB(pid_t pid, const std::string& field);

// One process of the system, in a process group of its own; its output goes to a
// log file, appended to the `logStart` bytes it is made with (a log already over
// a file size limit). Signals go to the whole group. Ended (SIGTERM, then
// SIGKILL, and whatever it left behind in its group) when destroyed unless it
// ended before, and so when the process that started it gets SIGTERM, SIGINT
// or SIGHUP (where that signal's action was the default one): every program
// still running is ended, the line sayOnSignalEnd set written to standard
// error, and the process ends by the signal.
class Program {
 public:
  Program(const std::string& path, const std::vector<std::string>& arguments,
          const std::vector<std::string>& environment, const std::string& log, std::uintmax_t logStart = 0);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return _pid; }
  bool started() const { return _pid > 0; }
  const std::string& name() const { return _name; }
  void signal(int number) const;
  // The exit code (128 + signal when killed) once it ended within `limit`; -1 otherwise.
  int waitForExit(std::chrono::milliseconds limit);
  // Ends it now: SIGTERM, then SIGKILL after `grace`.
  int end(std::chrono::milliseconds grace = 10s);

 private:
  std::string _name;
  pid_t _pid = 0;
  std::optional<int> _exit;
};

// The line (after the process's name) written once a signal ended the programs.
void sayOnSignalEnd(const std::string& line);

// A remote control that notes nothing.
template <typename Stub>
class Remote : public Stub {
 public:
  void invokeNotify(const koString&, bool) override {}
};

// Moves the pointer round a circle until destroyed: over the middle of a
// window (radius a quarter of its size), the presenter pointing at the
// picture; or round a point, a participant's pointer that keeps moving (a
// still one is sent only every two seconds).
class PointerCircle {
 public:
  explicit PointerCircle(const watch::WindowBox& window);
  PointerCircle(int x, int y, int radius);
  ~PointerCircle();
  PointerCircle(const PointerCircle&) = delete;
  PointerCircle& operator=(const PointerCircle&) = delete;

 private:
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

// What a window showed while it was watched.
struct Showing {
  int fresh = 0;            // frames captured after the watch began
  watch::MeterFigures figures;
};

class SystemRig {
 public:
  // Tests: the test tone registered and rates that carry uncompressed
  // pictures in time. By hand: as the README sets a machine up, without a
  // sound source (no sound card) and with the programs' own rates.
  enum class Setup { Tests, ByHand };

  // Works in `folder` (made afresh): a settings store there with the build's
  // plug-ins, the stamp camera and the test tone (a sound source for
  // machines without a sound card) registered, the programs' logs and settings
  // files, screenshots, and a timeline of what happened when. With
  // `storeTemplate` the store is a copy of one registered there once (not by hand).
  explicit SystemRig(std::string folder, const std::string& storeTemplate = {}, Setup setup = Setup::Tests);
  ~SystemRig();
  SystemRig(const SystemRig&) = delete;
  SystemRig& operator=(const SystemRig&) = delete;

  // The rig could be made (store registered, display open).
  bool ready() const { return _ready; }
  const std::string& folder() const { return _folder; }
  // The settings store every program of the rig runs with.
  const std::string& store() const { return _store; }

  // Settings of the programs, in the store they share (section, value, text
  // or number), or in the store at `store` (a path) where given.
  void setRegistry(const std::string& section, const std::string& name, const std::string& value,
                   const std::string& store = {});
  void setRegistryNumber(const std::string& section, const std::string& name, std::uint32_t value);
  // A text setting as the store holds it now; none where it holds none.
  std::optional<std::string> registry(const std::string& section, const std::string& name,
                                      const std::string& store = {}) const;
  // The keys right below "Software" in the store: one for each maker whose
  // product keeps values there.
  std::vector<std::string> makersInStore(const std::string& store = {}) const;
  // The rate of every stream of senders started later (the rig's tests start
  // them at 400,000,000 bit/s).
  void setSenderRates(std::uint32_t bitsPerSecond);

  // The sender host with a source ("device=Stamp Camera", "still", "clock",
  // "file=PATH") and lines of a settings file for it (section "Sender"; none:
  // no file). It starts with rates that send uncompressed pictures in time.
  Program& startSender(const std::string& source, const std::vector<std::string>& settings = {});
  // The sender host with these arguments and nothing else, as by hand.
  Program& startHost(const std::vector<std::string>& arguments);
  // A receiver desk (pellamdesk) or a multi-stream desk (tesseldesk); the
  // desk with a settings store of its own (`store`: a path) where given.
  Program& startReceiver(const std::string& store = {});
  Program& startMultiReceiver(const std::string& store = {});
  // The multi-stream desk in a network of its own without interfaces, where
  // no multicast group can be joined.
  Program& startMultiReceiverWithoutNetwork(const std::string& store);
  // The receivers' remote control (pellampanel): it asks them for their state every second.
  Program& startReceiverPanel();
  // The sender's and the multi-stream desk's remote controls (orrinpanel, tesselpanel).
  Program& startSenderPanel();
  Program& startMultiReceiverPanel();
  // The registration tool, registering the build's plug-ins into the store
  // at `store` (a path); it ends by itself.
  Program& startRegister(const std::string& store);
  // Picture size and rate of the stamp camera for programs started later.
  void setCameraFormat(const std::string& format) { _cameraFormat = format; }
  // The X display of programs started later (the rig's own where empty,
  // the default).
  void setDisplay(const std::string& name) { _display = name; }
  // A file size limit (RLIMIT_FSIZE, as `prlimit --fsize` sets it) for
  // programs started later, none where unset; their logs start `logBytes` long.
  void setFileSizeLimit(std::optional<std::uintmax_t> bytes, std::uintmax_t logBytes = 0) {
    _fileSizeLimit = bytes;
    _logStart = logBytes;
  }
  // The folder of the program's configuration files ($XDG_CONFIG_HOME).
  std::string configFolder(const Program& program) const { return _folder + "/" + program.name() + ".config"; }
  // Its main window, once shown (nothing after `limit`); laid out beside the others.
  std::optional<watch::WindowBox> waitForWindow(const Program& program, std::chrono::milliseconds limit = 20s);
  // Lays every window placed so far out again, in the same order, at the size
  // it has now: a desk grows to its picture after it was placed, and would
  // cover part of its neighbour (and of the stamp read there).
  void layOutAgain();

  // Watches the program's windows for stamped frames captured from now on,
  // until `frames` showed or `limit` passed.
  Showing watchFrames(const Program& program, int frames, std::chrono::milliseconds limit = 15s);
  // Watches several programs at once for `duration`.
  std::vector<Showing> watchAll(const std::vector<const Program*>& programs, std::chrono::milliseconds duration);
  // Whether the receiver's window shows the picture the sender's window
  // shows now: all of the sender's window (a picture, not one colour) found
  // in the receiver's, but for a few pixels (pointers drawn over it).
  bool showsSendersPicture(const Program& sender, const Program& receiver);
  // Chooses an item of the first menu of the program's main window as a
  // user does: a click on the menu's title opens it, then the Up key,
  // pressed `fromLast` + 1 times, reaches the item that many places above
  // the last one (separators skipped), and Return chooses it. False when
  // the menu did not open (or the display takes no made-up input).
  bool chooseFromFirstMenu(const Program& program, int fromLast);
  // Whether the first menu of the program's main window opens on a click
  // and closes again on Escape, as a user finds a program that is not held
  // up. False as above.
  bool answersItsFirstMenu(const Program& program);
  // Whether a window titled so is showing (an error window: "Error Messages").
  bool windowShowing(const std::string& title);
  // Answers the box titled so with a key, as a user does: the box takes the
  // focus, then the key ("Escape": its close button's answer). False when no
  // such box shows (or the display takes no made-up input).
  bool answerBox(const std::string& title, const std::string& key);
  // The frames the program's video renderers drew into their windows so far,
  // and those its stamp camera made (counted inside the program); none when
  // it counted nothing yet.
  std::optional<std::uint64_t> framesDrawn(const Program& program) const;
  std::optional<std::uint64_t> framesMade(const Program& program) const;
  // Saves the program's main window as <folder>/<name>.png.
  void screenshot(const Program& program, const std::string& name);
  // What the program wrote to its standard output and error so far.
  std::string output(const Program& program) const;

  watch::WindowWatch& screen() { return *_screen; }
  // Notes a step with its time in <folder>/timeline.txt.
  void note(const std::string& what);

  // Waits until the engine answers remote calls (asked every 200 ms: a call
  // that goes unanswered costs a whole invoke time-out otherwise).
  bool waitForSenderEngine(std::chrono::milliseconds limit = 20s);
  bool waitForReceiverEngine(std::chrono::milliseconds limit = 20s);

  // Remote controls of the engines on their default channels (answers wait
  // up to a second: a call that rebuilds a graph takes a while).
  Remote<OrrinStub>& sender();
  Remote<PellamStub>& receivers();
  Remote<TesselStub>& multiReceiver();

 private:
  Program& start(const std::string& name, const std::string& path, const std::vector<std::string>& arguments,
                 const std::string& store = {});
  // Clicks the first title of the program's main menu bar; true once its
  // menu shows.
  bool openFirstMenu(const Program& program);
  // The store at `store`, or the rig's.
  std::filesystem::path storeAt(const std::string& store) const;
  // Moves a new window to the next free place; that place.
  std::pair<int, int> place(const watch::WindowBox& window);

  bool _ready = false;
  std::string _folder;
  Clock::time_point _begin;
  std::ofstream _timeline;
  std::string _store;
  std::unique_ptr<watch::WindowWatch> _screen;
  std::vector<std::unique_ptr<Program>> _programs;
  std::map<std::string, int> _counts;  // programs started per kind, for their names
  std::map<pid_t, watch::WindowBox> _placed;
  std::vector<pid_t> _placementOrder;
  std::string _cameraFormat = "320x240@25";
  std::string _display;
  std::optional<std::uintmax_t> _fileSizeLimit;
  std::uintmax_t _logStart = 0;
  int _nextLeft = 0, _nextTop = 0, _rowHeight = 0;
  koObjectPtr<Remote<OrrinStub>> _sender;
  koObjectPtr<Remote<PellamStub>> _receivers;
  koObjectPtr<Remote<TesselStub>> _multiReceiver;
};

// Whether the command line asks for the usage: --help or -h anywhere.
bool helpAsked(int argc, char** argv);

// The start of a benchmark on a machine set up as the README's by-hand
// section says: its one optional argument `--<option> N` (N kept to 1 to
// `most`), a rig in out/<name>, the sender host with the digital clock
// answering remote calls. Null, said on stderr, when any of it fails (`exitCode`
// the code to end with); null after --help, its usage on stdout (`exitCode` 0).
struct ByHandBench {
  int count = 0;
  std::unique_ptr<SystemRig> rig;
  Program* sender = nullptr;
};
ByHandBench startByHandBench(int argc, char** argv, const char* name, const char* option, int fallback, int most,
                             int* exitCode);

}  // namespace e2e
