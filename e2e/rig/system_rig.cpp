#include "system_rig.h"

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "frame_tally.h"
#include "settings_store.h"

extern char** environ;

namespace e2e {

namespace {

constexpr const char* kProductKey = "Software\\Kestova\\Varzel Software (03.11.11)\\1.1.1.1\\";
constexpr unsigned kInvokeTimeoutMs = 1000;
// Registry values every sender starts with: rates that let uncompressed
// pictures out in time (the default 1 Mbit/s sends a 320 x 240 picture every
// two seconds). Values the engine reads as it starts cost no graph rebuild,
// unlike a settings file read after the start.
const char* const kSenderRates[] = {"VideoSenderMainMaxTransmissionRate", "VideoSenderSubMaxTransmissionRate",
                                    "AudioSenderMaxTransmissionRate", "PointerSenderReceiverMaxTransmissionRate"};
constexpr std::uint32_t kSenderRate = 400'000'000;

pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const std::string& log, const sigset_t& mask) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!log.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  std::vector<std::string> args = command, env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  // Later entries replace earlier ones of the same name.
  for (const std::string& extra : environment) {
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(extra);
  }
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A process group of its own, so that ending it ends what it started (a shell's pipeline).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &mask);
  pid_t pid = 0;
  // A command without a folder is looked up in PATH.
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// --- Ending the programs on a signal -------------------------------------------
//
// SIGTERM, SIGINT or SIGHUP to the process that started programs (a test, the
// demonstration) ends them as Program::end does before the process ends by the
// signal: their process groups are their own, so no signal of the process's
// own group or terminal reaches them. The handler reads the groups from a
// table the starting thread fills; everything it does is async-signal-safe.

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kMostRunning = 256;
std::atomic<pid_t> running[kMostRunning];
// Programs being started: spawned, not yet in the table.
std::atomic<int> starting{0};
// The line the handler writes once they are ended (set before any program starts).
char endNote[1024];

void track(pid_t pid) {
  for (auto& slot : running) {
    pid_t none = 0;
    if (slot.compare_exchange_strong(none, pid)) return;
  }
}

void untrack(pid_t pid) {
  for (auto& slot : running) {
    pid_t tracked = pid;
    if (slot.compare_exchange_strong(tracked, 0)) return;
  }
}

// Reaps the tracked programs that ended; whether any still runs.
bool anyRunning() {
  bool any = false;
  for (auto& slot : running) {
    const pid_t pid = slot.load();
    if (pid <= 0) continue;
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno == ECHILD))
      slot.store(0);
    else
      any = true;
  }
  return any;
}

void endRunningAndDie(int number) {
  // A second signal may come on another thread meanwhile: the first one ends
  // them all and the process.
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) pause();
  }
  const int saved = errno;
  // A program being started goes into the table first (its thread holds
  // these signals off meanwhile, so this runs on another one).
  const timespec tick{0, 10'000'000};
  for (int i = 0; i < 500 && starting.load() > 0; ++i) nanosleep(&tick, nullptr);
  for (auto& slot : running) {
    if (const pid_t pid = slot.load(); pid > 0) {
      kill(-pid, SIGCONT);  // a stopped process cannot take SIGTERM
      kill(-pid, SIGTERM);
    }
  }
  // Up to 10 s for them to save and end, as Program::end gives them.
  const timespec step{0, 50'000'000};
  for (int i = 0; i < 200 && anyRunning(); ++i) nanosleep(&step, nullptr);
  for (auto& slot : running) {
    if (const pid_t pid = slot.load(); pid > 0) kill(-pid, SIGKILL);
  }
  for (int i = 0; i < 40 && anyRunning(); ++i) nanosleep(&step, nullptr);
  if (const std::size_t length = std::strlen(endNote); length > 0) {
    const ssize_t written = write(STDERR_FILENO, endNote, length);
    static_cast<void>(written);
  }
  errno = saved;
  signal(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
}

// Once per process, for each signal whose action is still the default one
// (one ignored stays ignored, a handler of the process's own stays).
void endProgramsOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action{};
    action.sa_handler = endRunningAndDie;
    sigemptyset(&action.sa_mask);
    for (int number : kEndSignals) sigaddset(&action.sa_mask, number);
    for (int number : kEndSignals) {
      struct sigaction current{};
      if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        sigaction(number, &action, nullptr);
    }
  });
}

}  // namespace

void sayOnSignalEnd(const std::string& line) {
  std::snprintf(endNote, sizeof endNote, "%s: %s\n", program_invocation_short_name, line.c_str());
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

long memoryKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return -1;
}

// --- Program -----------------------------------------------------------------

Program::Program(const std::string& path, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& log, std::uintmax_t logStart)
    : _name(std::filesystem::path(log).stem().string()) {
  if (!log.empty()) std::ofstream(log, std::ios::trunc) << std::string(logStart, '.');
  std::vector<std::string> command{path};
  command.insert(command.end(), arguments.begin(), arguments.end());
  endProgramsOnSignals();
  // An end signal taken between the spawn and the tracking would leave the
  // program running: held off on this thread, waited for on any other.
  sigset_t ends, before;
  sigemptyset(&ends);
  for (int number : kEndSignals) sigaddset(&ends, number);
  pthread_sigmask(SIG_BLOCK, &ends, &before);
  ++starting;
  _pid = spawn(command, environment, log, before);
  if (_pid > 0) track(_pid);
  --starting;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Program::~Program() { end(5s); }

void Program::signal(int number) const {
  if (_pid > 0 && !_exit) kill(-_pid, number);
}

int Program::waitForExit(std::chrono::milliseconds limit) {
  if (_exit) return *_exit;
  if (_pid <= 0) return -1;
  int status = 0;
  if (!waitUntil([&] { return waitpid(_pid, &status, WNOHANG) == _pid; }, limit)) return -1;
  untrack(_pid);
  _exit = exitCodeOf(status);
  return *_exit;
}

int Program::end(std::chrono::milliseconds grace) {
  if (_pid <= 0 || _exit) return _exit.value_or(-1);
  signal(SIGCONT);  // a stopped process cannot take SIGTERM
  signal(SIGTERM);
  if (waitForExit(grace) < 0) {
    signal(SIGKILL);
    waitForExit(10s);
  }
  kill(-_pid, SIGKILL);  // what it started and left behind
  return _exit.value_or(-1);
}

// --- PointerCircle -----------------------------------------------------------

PointerCircle::PointerCircle(const watch::WindowBox& window)
    : PointerCircle(window.x + window.width / 2, window.y + window.height / 2, std::min(window.width, window.height) / 4) {}

PointerCircle::PointerCircle(int x, int y, int radius)
    : _thread([this, x, y, radius] {
        watch::WindowWatch screen;  // a display connection of its own
        for (double angle = 0; !_stop; angle += 0.1) {
          screen.movePointer(x + static_cast<int>(radius * std::cos(angle)), y + static_cast<int>(radius * std::sin(angle)));
          std::this_thread::sleep_for(30ms);
        }
      }) {}

PointerCircle::~PointerCircle() {
  _stop = true;
  _thread.join();
}

// --- SystemRig ---------------------------------------------------------------

namespace {

// Registers the build's plug-ins, the stamp camera and (with `tone`) the
// test tone into the store at `root`; false when the tool failed.
bool registerModules(const std::string& root, const std::string& log, bool tone = true) {
  const std::string command = "VARZEL_REGISTRY='" + root + "' '" VZ_REGISTER_TOOL "' '" +
                              std::string(VZ_MODULE_DIR) + "' '" VZ_E2E_MODULE_DIR "' " +
                              (tone ? "'" VZ_TONE_MODULE_DIR "'" : "") + " > '" + log + "' 2>&1";
  return std::system(command.c_str()) == 0;
}

// The newest modification of a module the store names.
std::filesystem::file_time_type newestModule() {
  std::filesystem::file_time_type newest{};
  std::error_code ec;
  for (const char* dir : {VZ_MODULE_DIR, VZ_E2E_MODULE_DIR, VZ_TONE_MODULE_DIR})
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.path().extension() == ".so") newest = std::max(newest, entry.last_write_time(ec));
  return newest;
}

// A registered store at `root`, made once and kept while no module is newer
// (several processes may ask at once: a file lock keeps them in turn).
bool registeredTemplate(const std::string& root) {
  std::filesystem::create_directories(root);
  const int lock = open((root + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return false;
  const std::string marker = root + "/registered";
  std::error_code ec;
  bool ok = std::filesystem::exists(marker) && std::filesystem::last_write_time(marker, ec) > newestModule();
  if (!ok) {
    std::filesystem::remove_all(root, ec);
    std::filesystem::create_directories(root, ec);
    ok = registerModules(root, root + ".log") && std::ofstream(marker).good();
  }
  close(lock);
  return ok;
}

}  // namespace

SystemRig::SystemRig(std::string folder, const std::string& storeTemplate, Setup setup)
    : _folder(std::move(folder)), _begin(Clock::now()) {
  std::error_code ec;
  std::filesystem::remove_all(_folder, ec);
  std::filesystem::create_directories(_folder + "/store", ec);
  _store = _folder + "/store";
  _timeline.open(_folder + "/timeline.txt");
  bool registered = false;
  if (setup == Setup::ByHand) {
    registered = registerModules(_store, _folder + "/register.log", false);
  } else if (storeTemplate.empty()) {
    registered = registerModules(_store, _folder + "/register.log");
  } else if (registeredTemplate(storeTemplate)) {
    std::filesystem::copy(storeTemplate, _store,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
    registered = !ec;
  }
  _screen = std::make_unique<watch::WindowWatch>();
  _ready = registered && _screen->ok();
  if (setup == Setup::Tests) setSenderRates(kSenderRate);
  // Windows fit their pictures, so that every window shows the whole picture.
  setRegistry("Sender", "FitWindowToVideo", "True");
  setRegistry("Receiver", "FitWindowToVideo", "True");
  sayOnSignalEnd("stopped by a signal; every program it started is ended (their logs in " + _folder + ")");
  note("store ready");
}

SystemRig::~SystemRig() {
  if (_sender) _sender->close();
  if (_receivers) _receivers->close();
  if (_multiReceiver) _multiReceiver->close();
  // Nothing of them is kept: killed at once, receivers first.
  for (auto it = _programs.rbegin(); it != _programs.rend(); ++it) (*it)->end(0ms);
  note("ended");
}

void SystemRig::note(const std::string& what) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - _begin).count();
  _timeline << ms / 1000 << "." << std::setw(3) << std::setfill('0') << ms % 1000 << " s  " << what << std::endl;
}

std::filesystem::path SystemRig::storeAt(const std::string& store) const {
  return std::filesystem::path(store.empty() ? _store : store);
}

void SystemRig::setRegistry(const std::string& section, const std::string& name, const std::string& value,
                            const std::string& store) {
  platform::settings::Store at{storeAt(store)};
  at.writeString(platform::settings::Hive::CurrentUser, kProductKey + section, name, value);
}

std::optional<std::string> SystemRig::registry(const std::string& section, const std::string& name,
                                               const std::string& store) const {
  const platform::settings::Store at{storeAt(store)};
  return at.readString(platform::settings::Hive::CurrentUser, kProductKey + section, name);
}

std::vector<std::string> SystemRig::makersInStore(const std::string& store) const {
  const platform::settings::Store at{storeAt(store)};
  return at.subKeys(platform::settings::Hive::CurrentUser, "Software");
}

std::string SystemRig::output(const Program& program) const {
  std::ifstream log(_folder + "/" + program.name() + ".log");
  return std::string(std::istreambuf_iterator<char>(log), {});
}

void SystemRig::setSenderRates(std::uint32_t bitsPerSecond) {
  for (const char* rate : kSenderRates) setRegistryNumber("Sender", rate, bitsPerSecond);
}

void SystemRig::setRegistryNumber(const std::string& section, const std::string& name, std::uint32_t value) {
  platform::settings::Store store{std::filesystem::path(_store)};
  store.writeDword(platform::settings::Hive::CurrentUser, kProductKey + section, name, value);
}

Program& SystemRig::start(const std::string& kind, const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& store) {
  const std::string name = kind + std::to_string(++_counts[kind]);
  std::string command = path;
  std::vector<std::string> commandArguments = arguments;
  if (_fileSizeLimit) {
    command = "prlimit";
    commandArguments.insert(commandArguments.begin(), {"--fsize=" + std::to_string(*_fileSizeLimit), "--", path});
  }
  // Each program keeps its configuration files in a folder of its own.
  std::vector<std::string> environment{"VARZEL_REGISTRY=" + (store.empty() ? _store : store), "QT_QPA_PLATFORM=xcb", "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                       "VARZEL_STAMP_CAMERA=" + _cameraFormat, "XDG_CONFIG_HOME=" + _folder + "/" + name + ".config",
                                       "VARZEL_DRAWN_FRAMES=" + _folder + "/" + name + ".drawn",
                                       "VARZEL_MADE_FRAMES=" + _folder + "/" + name + ".made"};
  if (!_display.empty()) environment.push_back("DISPLAY=" + _display);
  _programs.push_back(std::make_unique<Program>(command, commandArguments, environment,
                                                _folder + "/" + name + ".log", _logStart));
  note("started " + name + " (pid " + std::to_string(_programs.back()->pid()) + ")");
  return *_programs.back();
}

Program& SystemRig::startSender(const std::string& source, const std::vector<std::string>& settings) {
  // A video source by its name in the registry; a clip on the command line.
  std::vector<std::string> arguments;
  const std::map<std::string, std::string> named{{"clock", "Digital Clock"}, {"still", "Still Picture"}};
  if (auto n = named.find(source); n != named.end())
    setRegistry("Sender", "VideoSource", n->second);
  else if (source.rfind("device=", 0) == 0)
    setRegistry("Sender", "VideoSource", source.substr(7));
  else
    arguments = {"--source", source};
  if (!settings.empty()) {
    const std::string file = _folder + "/sender" + std::to_string(_counts["sender"] + 1) + ".ini";
    std::ofstream ini(file);
    ini << "[Sender]\n";
    for (const std::string& line : settings) ini << line << "\n";
    arguments.insert(arguments.begin(), {"--settings", file});
  }
  return start("sender", VZ_ORRINHOST, arguments);
}

Program& SystemRig::startHost(const std::vector<std::string>& arguments) {
  return start("sender", VZ_ORRINHOST, arguments);
}

bool SystemRig::showsSendersPicture(const Program& sender, const Program& receiver) {
  const auto a = _screen->windowsOf(sender.pid()), b = _screen->windowsOf(receiver.pid());
  if (a.empty() || b.empty()) return false;
  const auto shown = _screen->pixels(a.front().window), seen = _screen->pixels(b.front().window);
  if (!shown || !seen || shown->width < 64 || shown->height < 64) return false;
  const std::size_t pixels = shown->rgb.size();
  const auto first = shown->rgb.front();
  if (std::count(shown->rgb.begin(), shown->rgb.end(), first) > static_cast<std::ptrdiff_t>(pixels * 98 / 100))
    return false;  // one colour: nothing shows yet
  const int midRow = shown->height / 2;
  for (int top = 0; top + shown->height <= seen->height; ++top)
    for (int left = 0; left + shown->width <= seen->width; ++left) {
      int rowSame = 0;
      for (int x = 0; x < shown->width; ++x) rowSame += shown->at(x, midRow) == seen->at(left + x, top + midRow);
      if (rowSame < shown->width * 9 / 10) continue;
      std::size_t same = 0;
      for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x) same += shown->at(x, y) == seen->at(left + x, top + y);
      if (same >= pixels * 97 / 100) return true;
    }
  return false;
}

bool SystemRig::windowShowing(const std::string& title) { return !_screen->windowsNamed(title).empty(); }

bool SystemRig::answerBox(const std::string& title, const std::string& key) {
  const std::vector<watch::WindowBox> boxes = _screen->windowsNamed(title);
  if (boxes.empty()) return false;
  _screen->focus(boxes.front().window);
  return _screen->pressKey(key);
}

Program& SystemRig::startReceiver(const std::string& store) { return start("receiver", VZ_PELLAMDESK, {}, store); }

Program& SystemRig::startMultiReceiver(const std::string& store) {
  return start("multireceiver", VZ_TESSELDESK, {}, store);
}

Program& SystemRig::startMultiReceiverWithoutNetwork(const std::string& store) {
  return start("multireceiver", "unshare", {"--net", "--", VZ_TESSELDESK}, store);
}

Program& SystemRig::startRegister(const std::string& store) {
  return start("register", VZ_REGISTER_TOOL, {VZ_MODULE_DIR}, store);
}

Program& SystemRig::startReceiverPanel() { return start("receiverpanel", VZ_PELLAMPANEL, {}); }

Program& SystemRig::startSenderPanel() { return start("senderpanel", VZ_ORRINPANEL, {}); }

Program& SystemRig::startMultiReceiverPanel() { return start("multireceiverpanel", VZ_TESSELPANEL, {}); }

bool SystemRig::openFirstMenu(const Program& program) {
  if (!waitForWindow(program)) return false;
  // The main window as it lies now (the first one shown, placed then).
  const std::vector<watch::WindowBox> windows = _screen->windowsOf(program.pid());
  const auto main = std::find_if(windows.begin(), windows.end(),
                                 [&](const watch::WindowBox& w) { return w.window == _placed.at(program.pid()).window; });
  if (main == windows.end()) return false;
  // The first title of the menu bar, at the main window's top left corner.
  _screen->focus(main->window);
  if (!_screen->click(main->x + 16, main->y + 10)) return false;
  const std::size_t shown = windows.size();
  if (!waitUntil([&] { return _screen->windowsOf(program.pid()).size() > shown; }, 10s)) {
    note(program.name() + "'s first menu did not open");
    return false;
  }
  return true;
}

bool SystemRig::answersItsFirstMenu(const Program& program) {
  if (!openFirstMenu(program)) return false;
  const std::size_t open = _screen->windowsOf(program.pid()).size();
  if (!_screen->pressKey("Escape")) return false;
  if (!waitUntil([&] { return _screen->windowsOf(program.pid()).size() < open; }, 10s)) {
    note(program.name() + "'s first menu did not close");
    return false;
  }
  note(program.name() + "'s first menu opened and closed");
  return true;
}

bool SystemRig::chooseFromFirstMenu(const Program& program, int fromLast) {
  if (!openFirstMenu(program)) return false;
  bool pressed = true;
  for (int i = 0; i <= fromLast; ++i) pressed &= _screen->pressKey("Up");
  if (!pressed || !_screen->pressKey("Return")) return false;
  note(program.name() + ": item " + std::to_string(fromLast) + " above the last of the first menu chosen");
  return true;
}

std::pair<int, int> SystemRig::place(const watch::WindowBox& window) {
  const int screenWidth = _screen->screenSize().first;
  if (_nextLeft > 0 && _nextLeft + window.width > screenWidth) {
    _nextLeft = 0;
    _nextTop += _rowHeight;
    _rowHeight = 0;
  }
  const std::pair<int, int> at{_nextLeft, _nextTop};
  _screen->move(window.window, at.first, at.second);
  _nextLeft += window.width + 8;
  // A desk may still grow to fit the picture, with its menu and status bars.
  int pictureHeight = 240;
  std::sscanf(_cameraFormat.c_str(), "%*dx%d", &pictureHeight);
  _rowHeight = std::max(_rowHeight, std::max(window.height, pictureHeight + 100) + 40);
  return at;
}

std::optional<watch::WindowBox> SystemRig::waitForWindow(const Program& program, std::chrono::milliseconds limit) {
  if (auto placed = _placed.find(program.pid()); placed != _placed.end()) {
    auto windows = _screen->windowsOf(program.pid());
    if (!windows.empty()) return windows.front();
  }
  std::optional<watch::WindowBox> found;
  waitUntil(
      [&] {
        auto windows = _screen->windowsOf(program.pid());
        if (!windows.empty()) found = windows.front();
        return found.has_value();
      },
      limit);
  if (found && !_placed.count(program.pid())) {
    const auto [left, top] = place(*found);
    _placed[program.pid()] = *found;
    _placementOrder.push_back(program.pid());
    // Where it lies once the server has moved it.
    waitUntil(
        [&, left = left, top = top] {
          auto windows = _screen->windowsOf(program.pid());
          if (!windows.empty()) found = windows.front();
          return found->x == left && found->y == top;
        },
        2s);
    note(program.name() + " shows its window at " + std::to_string(left) + ", " + std::to_string(top));
  }
  return found;
}

void SystemRig::layOutAgain() {
  _nextLeft = _nextTop = _rowHeight = 0;
  const auto [screenWidth, screenHeight] = _screen->screenSize();
  for (const pid_t pid : _placementOrder) {
    const auto windows = _screen->windowsOf(pid);
    if (windows.empty()) continue;
    const watch::WindowBox& w = windows.front();
    const auto [left, top] = place(w);
    const auto program = std::find_if(_programs.begin(), _programs.end(), [&](auto& p) { return p->pid() == pid; });
    // Only the part on the screen can be watched or saved.
    const bool off = left + w.width > screenWidth || top + w.height > screenHeight;
    note((program != _programs.end() ? (*program)->name() : "pid " + std::to_string(pid)) + " " +
         std::to_string(w.width) + "x" + std::to_string(w.height) + " moved to " + std::to_string(left) + ", " +
         std::to_string(top) + (off ? ", reaching past the screen's edge" : ""));
  }
  note("windows laid out again at their present sizes");
}

namespace {

// One window watched for stamped frames captured after `since`.
class Watched {
 public:
  explicit Watched(std::uint32_t since) : _since(since) {}

  // One look at the program's windows.
  void look(watch::WindowWatch& screen, pid_t pid) {
    if (!_place || _misses > 100) {  // not found yet, or moved or resized since
      _place = screen.findStamp(screen.windowsOf(pid));
      _misses = 0;
      if (!_place) return;
    }
    const auto seen = screen.readStamp(*_place);
    _misses = seen ? 0 : _misses + 1;
    // Only a time within the watch: a torn picture whose band passes the
    // CRC by chance reads as any time at all.
    const std::uint32_t now = stamp::nowMicros();
    if (seen && static_cast<std::int32_t>(seen->micros - _since) > 0 &&
        static_cast<std::int32_t>(now - seen->micros) >= 0) {
      _meter.observe(seen, now);
      _fresh.insert(seen->micros);
    }
  }
  int fresh() const { return static_cast<int>(_fresh.size()); }
  Showing showing() const { return {fresh(), _meter.figures()}; }

 private:
  std::uint32_t _since;
  std::optional<watch::StampPlace> _place;
  int _misses = 0;
  watch::FrameMeter _meter;
  std::set<std::uint32_t> _fresh;  // capture times seen
};

}  // namespace

// Each window is read by a thread with a display connection of its own: one
// connection reading many windows in turn sees each too rarely to catch every frame.
std::vector<Showing> SystemRig::watchAll(const std::vector<const Program*>& programs, std::chrono::milliseconds duration) {
  std::vector<Watched> watched(programs.size(), Watched(stamp::nowMicros()));
  const auto end = Clock::now() + duration;
  {
    std::vector<std::jthread> watchers;
    for (std::size_t i = 0; i < programs.size(); ++i)
      watchers.emplace_back([&, i] {
        watch::WindowWatch screen;
        while (Clock::now() < end) {
          watched[i].look(screen, programs[i]->pid());
          std::this_thread::sleep_for(3ms);
        }
      });
  }
  std::vector<Showing> result;
  for (const Watched& w : watched) result.push_back(w.showing());
  return result;
}

Showing SystemRig::watchFrames(const Program& program, int frames, std::chrono::milliseconds limit) {
  Watched watched(stamp::nowMicros());
  const auto end = Clock::now() + limit;
  while (Clock::now() < end && watched.fresh() < frames) {
    watched.look(*_screen, program.pid());
    std::this_thread::sleep_for(3ms);
  }
  std::ostringstream what;
  what << program.name() << " showed " << watched.fresh() << " fresh frames";
  if (watched.fresh() == 0) {  // what the watcher had to look at
    const auto [screenWidth, screenHeight] = _screen->screenSize();
    what << " (windows:";
    for (const watch::WindowBox& w : _screen->windowsOf(program.pid()))
      what << " " << w.width << "x" << w.height << " at " << w.x << ", " << w.y << ";";
    what << " screen " << screenWidth << "x" << screenHeight << ")";
  }
  note(what.str());
  return watched.showing();
}

std::optional<std::uint64_t> SystemRig::framesDrawn(const Program& program) const {
  return platform::devices::FrameTally::read(_folder + "/" + program.name() + ".drawn");
}

std::optional<std::uint64_t> SystemRig::framesMade(const Program& program) const {
  return platform::devices::FrameTally::read(_folder + "/" + program.name() + ".made");
}

void SystemRig::screenshot(const Program& program, const std::string& name) {
  auto windows = _screen->windowsOf(program.pid());
  if (!windows.empty()) _screen->savePng(windows.front().window, _folder + "/" + name + ".png");
}

namespace {

template <typename Stub>
koObjectPtr<Remote<Stub>> openRemote(unsigned timeoutMs = kInvokeTimeoutMs) {
  koObjectPtr<Remote<Stub>> stub(new Remote<Stub>);
  koObjectPtr<vzRMIProperty> settings = stub->getRMIProperty();
  settings->setInvokeTimeout(timeoutMs);
  stub->setRMIProperty(settings);
  stub->open();
  return stub;
}

// Asks `answers` of a quick stub until it holds.
template <typename Stub>
bool waitForAnswer(const std::function<bool(Stub&)>& answers, std::chrono::milliseconds limit) {
  koObjectPtr<Remote<Stub>> quick = openRemote<Stub>(200);
  const bool answered = waitUntil([&] { return answers(*quick); }, limit);
  quick->close();
  return answered;
}

}  // namespace

bool SystemRig::waitForSenderEngine(std::chrono::milliseconds limit) {
  const bool answered = waitForAnswer<OrrinStub>([](OrrinStub& s) { return s.getNumVideoSources() > 0; }, limit);
  note(answered ? "the sender engine answers" : "the sender engine does not answer");
  return answered;
}

bool SystemRig::waitForReceiverEngine(std::chrono::milliseconds limit) {
  const bool answered = waitForAnswer<PellamStub>([](PellamStub& s) { return s.getValid(); }, limit);
  note(answered ? "a receiver engine answers" : "no receiver engine answers");
  return answered;
}

Remote<OrrinStub>& SystemRig::sender() {
  if (!_sender) _sender = openRemote<OrrinStub>();
  return *_sender;
}

Remote<PellamStub>& SystemRig::receivers() {
  if (!_receivers) _receivers = openRemote<PellamStub>();
  return *_receivers;
}

Remote<TesselStub>& SystemRig::multiReceiver() {
  if (!_multiReceiver) _multiReceiver = openRemote<TesselStub>();
  return *_multiReceiver;
}

bool helpAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

ByHandBench startByHandBench(int argc, char** argv, const char* name, const char* option, int fallback, int most,
                             int* exitCode) {
  ByHandBench bench;
  bench.count = fallback;
  *exitCode = 2;
  if (helpAsked(argc, argv)) {
    std::printf("usage: %s [--%s N]\nRun inside tools/netns-run on an X display (tools/with-display); "
                "figures on standard output, the run in out/%s.\n",
                argv[0], option, name);
    *exitCode = 0;
    return {};
  }
  if (argc == 3 && std::string(argv[1]) == std::string("--") + option) {
    bench.count = std::clamp(std::atoi(argv[2]), 1, most);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--%s N]\n", argv[0], option);
    return {};
  }
  if (!std::getenv("VARZEL_NETNS")) {
    std::fputs("run inside tools/netns-run\n", stderr);
    return {};
  }
  *exitCode = 1;
  const std::string folder = std::filesystem::absolute(std::string("out/") + name).string();
  bench.rig = std::make_unique<SystemRig>(folder, std::string(), SystemRig::Setup::ByHand);
  if (!bench.rig->ready()) {
    std::fprintf(stderr, "cannot start the system (see %s)\n", folder.c_str());
    return {};
  }
  bench.sender = &bench.rig->startHost({"--source", "clock"});
  if (!bench.rig->waitForWindow(*bench.sender) || !bench.rig->waitForSenderEngine()) {
    std::fputs("the sender does not start\n", stderr);
    return {};
  }
  *exitCode = 0;
  return bench;
}

}  // namespace e2e
