// orrinhost: the sender host program. It loads the sender engine through its
// flat interface, owns the local preview window (Qt; off screen without a
// display), shows the engine's message boxes, announces the status every
// second, polls the quit flag, keeps the focus region on the focus display
// and coordinate chosen, fits its window when the engine asks and ends
// cleanly on a remote quit, SIGINT, SIGTERM or SIGHUP, also while a box
// shows, and with 1 when its display goes away. A display that cannot be
// opened as it starts runs it without one, as without $DISPLAY. See
// host_options.h.
#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display_end.h"
#include "display_start.h"
#include "durable_file.h"
#include "engine_event_port.h"
#include "engine_tick.h"
#include "host_options.h"
#include "native_video_panel.h"
#include "orrin_flat.h"
#include "property_frame.h"
#include "qt_message_box.h"
#include "signal_end.h"
#include "text_lines.h"

namespace {

using orrinhost::HostOptions;

constexpr int kStatusMs = 1000;   // receivers count a sender as gone after 3000 ms
constexpr int kQuitPollMs = 200;

// The window: the engine renders the local view into its panel.
class HostWindow : public QWidget {
 public:
  HostWindow() : _panel(new platform::gui::NativeVideoPanel(this)) {
    setWindowTitle("Varzel sender");
    _panel->setColor(Qt::black);
    resize(320, 240);
  }
  HWND owner() { return _panel->nativeId(); }
  void setEngineRunning(bool running) { _running = running; }
  // "ResizeForm": the client area takes the video's size.
  void fitTo(unsigned width, unsigned height) {
    if (width > 0 && height > 0) resize(static_cast<int>(width), static_cast<int>(height));
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    _panel->setGeometry(rect());
    if (_running) {
      OrrinComputeVideoWindow();
      OrrinComputeFocusRegion();
    }
  }
  void moveEvent(QMoveEvent*) override {
    if (_running) OrrinComputeFocusRegion();
  }

 private:
  platform::gui::NativeVideoPanel* _panel;
  bool _running = false;
};

struct Host {
  HostWindow* window = nullptr;
  platform::gui::EngineEventPort* events = nullptr;
  bool settingRefused = false;  // by the settings file read at start
};

// The engine places the pointer's focus region only when asked (it ignores
// the request while the focus display is None): asked again whenever the
// focus display or its coordinate changed, by a remote control or a settings
// file (seen within a second), besides when the window moves or changes size.
class FocusFollower {
 public:
  void poll() {
    const int display = OrrinGetFocusDisplay(), coordinate = OrrinGetFocusCoordinate();
    if (display == _display && coordinate == _coordinate) return;
    _display = display;
    _coordinate = coordinate;
    OrrinComputeFocusRegion();
  }

 private:
  int _display = -1, _coordinate = -1;
};

int onEngineEvent(const char* event, intptr_t datum, void* user) {
  auto* host = static_cast<Host*>(user);
  if (std::strcmp(event, "ResizeForm") == 0) {
    const unsigned width = VZ_RESIZE_FORM_WIDTH(datum), height = VZ_RESIZE_FORM_HEIGHT(datum);
    host->events->deliver([window = host->window, width, height] { window->fitTo(width, height); });
  } else if (std::strcmp(event, "SettingNotApplied") == 0) {
    // Raised on the thread reading the settings file, the key valid meanwhile.
    host->settingRefused = true;
    std::fprintf(stderr, "orrinhost: The setting was not applied. (%s)\n",
                 datum != 0 ? reinterpret_cast<const char*>(datum) : "");
  }
  return 0;
}

int videoSourceNamed(const char* name) {
  for (int i = 0; i < OrrinGetNumVideoSources(); ++i)
    if (std::strcmp(OrrinGetVideoSourceFriendlyName(i), name) == 0) return i;
  return -1;
}

// The source the command line names; false when it cannot be had.
bool selectSource(const HostOptions& options) {
  switch (options.source) {
    case HostOptions::Source::Unchanged: return true;
    case HostOptions::Source::Clock:
    case HostOptions::Source::StillPicture:
    case HostOptions::Source::Device: {
      const std::string name = options.source == HostOptions::Source::Clock          ? "Digital Clock"
                               : options.source == HostOptions::Source::StillPicture ? "Still Picture"
                                                                                     : options.sourceArgument;
      const int index = videoSourceNamed(name.c_str());
      if (index < 0) {
        std::fprintf(stderr, "orrinhost: no video source named \"%s\"\n", name.c_str());
        return false;
      }
      OrrinSetVideoSource(index);
      return true;
    }
    case HostOptions::Source::File:
      if (OrrinPlayVideoClip(options.sourceArgument.c_str())) return true;
      std::fprintf(stderr, "orrinhost: cannot play %s\n", options.sourceArgument.c_str());
      return false;
  }
  return false;
}

// Whether a settings file's text holds nothing but blanks and comment lines.
bool holdsNoSettings(std::string_view text) {
  std::string_view line;
  while (platform::settings::nextLine(text, line)) {
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != ';') return false;
  }
  return true;
}

// The settings file as the host finds it at start. A new one (where no file
// stands, or a link names none, and one of nothing but blanks, comment lines
// and byte-order marks) the host starts with its defaults and saves into at
// exit. Whatever else stands there is the engine's read to take or refuse;
// `whyNot` says why the host could not take it, should the engine refuse it.
struct FoundSettings {
  bool isNew = false;
  std::string whyNot;
};

FoundSettings findSettingsFile(const std::string& path) {
  std::string content;
  switch (platform::settings::readSettingsFile(path, content)) {
    case platform::settings::ReadResult::Missing: return {true, {}};
    case platform::settings::ReadResult::Refused: return {false, std::strerror(errno)};
    case platform::settings::ReadResult::Ok: break;
  }
  if (const char* why = platform::settings::notText(content)) return {false, why};
  return {holdsNoSettings(content), "it holds no section [Sender]"};
}

// Why the settings file was not written, from the cause the engine's failed
// step left: for a file that is no text (EILSEQ), what it holds instead.
std::string whyNotWritten(const std::string& path, int cause) {
  std::string content;
  if (cause == EILSEQ && platform::settings::readSettingsFile(path, content) == platform::settings::ReadResult::Ok)
    if (const char* why = platform::settings::notText(content)) return why;
  return cause != 0 ? std::strerror(cause) : "unknown cause";
}

// Makes the folders above a file, as far as they are missing.
void makeFoldersFor(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
}

// A first start: rates still at the engine's own default take the host's,
// which carry an uncompressed picture in time on a local network. The status
// sender's too, so that every rate is the one the remote control's rate menu
// shows checked.
void raiseEngineDefaultRates() {
  using orrinhost::kEngineMediaRate;
  const struct {
    int (*get)();
    void (*set)(int);
  } rates[] = {{OrrinGetVideoSenderMainMaxTransmissionRate, OrrinSetVideoSenderMainMaxTransmissionRate},
               {OrrinGetVideoSenderSubMaxTransmissionRate, OrrinSetVideoSenderSubMaxTransmissionRate},
               {OrrinGetAudioSenderMaxTransmissionRate, OrrinSetAudioSenderMaxTransmissionRate},
               {OrrinGetPointerSenderMaxTransmissionRate, OrrinSetPointerSenderMaxTransmissionRate},
               {OrrinGetStatusSenderMaxTransmissionRate, OrrinSetStatusSenderMaxTransmissionRate}};
  for (const auto& rate : rates)
    if (static_cast<unsigned>(rate.get()) == kEngineMediaRate) rate.set(static_cast<int>(orrinhost::kHostMediaRate));
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  std::string error;
  if (!orrinhost::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "orrinhost: %s\n%s", error.c_str(), orrinhost::usage(argv[0]).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(orrinhost::usage(argv[0]).c_str(), stdout);
    return 0;
  }
  if (options.settingsFile.empty())
    options.settingsFile = orrinhost::defaultSettingsFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));

  // Without a display the window lives off screen and the engine renders
  // its local view off screen too; so with one that cannot be opened, said
  // once, $DISPLAY then unset for the engine's own connections.
  bool headless = !std::getenv("DISPLAY") || !*std::getenv("DISPLAY");
  if (!headless && !platform::gui::DisplayStart::opens(qgetenv("DISPLAY"))) {
    platform::gui::DisplayStart::say("orrinhost", qgetenv("DISPLAY"), "running without a display");
    unsetenv("DISPLAY");
    headless = true;
  }
  if (headless) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A display gone between that check and the toolkit's connection: the
  // host starts again without it (nothing has started yet).
  platform::gui::DisplayStart displayStart("orrinhost", argc, argv,
                                           platform::gui::DisplayStart::Fallback::WithoutDisplay);
  QApplication application(argc, argv);
  displayStart.made();
  // The engine's message boxes and property pages show here.
  platform::gui::installMessageBoxHandler();
  platform::gui::installPropertyFrame();
  // No language menu here: the boxes speak the user's locale where they have its texts.
  platform::gui::setMessageBoxLanguage(QLocale::system().name().section(QLatin1Char('_'), 0, 0));
  platform::gui::EngineEventPort events;
  HostWindow window;
  Host host{&window, &events};

  // A signal or the end of the run time also ends a box the engine's start
  // shows (the start then goes on as if it were answered by its close
  // button) and the start that raised it.
  bool ending = false;
  const auto end = [&] {
    ending = true;
    platform::gui::closeModalWindows();
    application.quit();
  };
  platform::gui::SignalEnd signalEnd(end);
  // A lost display ends the host at once, as the loop's end does once the
  // engine runs (finish below).
  std::function<void()> finishOnLoss;
  platform::gui::DisplayEnd displayEnd("orrinhost", [&] {
    if (finishOnLoss) finishOnLoss();
  });
  QTimer runTime;
  runTime.setSingleShot(true);
  QObject::connect(&runTime, &QTimer::timeout, &application, end);
  if (options.runSeconds > 0) runTime.start(options.runSeconds * 1000);

  HWND owner = 0;
  if (!headless) {
    window.show();
    owner = window.owner();
  }
  // A file it could not read is no settings file of its own: left as it is.
  bool save = !options.settingsFile.empty();
  const FoundSettings found = save ? findSettingsFile(options.settingsFile) : FoundSettings{true, {}};
  // The engine reads the file as it starts, so that nothing leaves on a group
  // the file does not name; registered first, the callback hears what the
  // read refuses.
  OrrinSetUICallbackFunction(&onEngineEvent, &host);
  int read = 0;
  if (!OrrinInitializeWithSettingsFile(owner, found.isNew ? nullptr : options.settingsFile.c_str(), &read)) {
    std::fprintf(stderr, "orrinhost: the sender engine did not start\n");
    OrrinShutdown();
    return 1;
  }
  window.setEngineRunning(true);
  int exitCode = 0;
  if (found.isNew) {
    raiseEngineDefaultRates();
  } else if (read == 0 && !host.settingRefused) {
    // No settings file (no section "Sender"): nothing was read. A read that
    // refused a value applied the others.
    std::fprintf(stderr, "orrinhost: cannot read %s: %s\n", options.settingsFile.c_str(), found.whyNot.c_str());
    raiseEngineDefaultRates();
    save = false;
  }
  if (!selectSource(options)) exitCode = 1;
  // At its original size in a window that does not follow it, a picture
  // larger than the preview shows only its top-left part: the preview scales
  // it to the window instead, keeping its aspect.
  if (OrrinGetVideoWindowPolicy() == flat::VideoWindowPolicyOriginalSize && !OrrinGetFitWindowToVideo()) {
    OrrinSetVideoWindowPolicy(flat::VideoWindowPolicyFitToWindow);
    OrrinSetKeepVideoAspect(true);
  }
  OrrinComputeVideoWindow();
  FocusFollower focus;
  focus.poll();
  OrrinSendStatus();

  // The status and the quit flag are asked off the GUI thread: a call waits
  // while the engine rebuilds, and the window goes on meanwhile. A turn that
  // finds the last one still waiting is skipped, and said so once.
  bool statusLate = false;
  EngineTick statusTick([&statusLate] {
    if (!std::exchange(statusLate, true)) std::fputs("orrinhost: engine busy, status skipped\n", stderr);
  });
  EngineTick quitTick;
  QTimer status;
  // With the status, not more often: each call waits while the engine rebuilds.
  QObject::connect(&status, &QTimer::timeout, [&] {
    statusTick.start([&focus, &statusLate] {
      OrrinSendStatus();
      focus.poll();
      return [&statusLate] { statusLate = false; };
    });
  });
  QTimer quitPoll;
  QObject::connect(&quitPoll, &QTimer::timeout, [&] {
    quitTick.start([&application] {
      const bool quit = OrrinCheckQuit();
      return [quit, &application] {
        if (quit) application.quit();
      };
    });
  });
  // The end of the run, once: after the loop, or where a lost display ends it.
  bool finished = false;
  const auto finish = [&] {
    if (std::exchange(finished, true)) return;
    status.stop();
    quitPoll.stop();
    statusTick.close();  // waits for a call still out
    quitTick.close();
    events.close();
    window.setEngineRunning(false);
    if (save) makeFoldersFor(options.settingsFile);
    errno = 0;
    if (save && !OrrinWriteIniFile(options.settingsFile.c_str())) {
      const int cause = errno;  // as the engine's failed step left it
      std::fprintf(stderr, "orrinhost: cannot write %s: %s\n", options.settingsFile.c_str(),
                   whyNotWritten(options.settingsFile, cause).c_str());
      exitCode = 1;
    } else if (!save && !options.settingsFile.empty()) {
      std::fprintf(stderr, "orrinhost: %s not written: it could not be read at start\n", options.settingsFile.c_str());
      exitCode = 1;
    }
    OrrinShutdown();
  };
  finishOnLoss = [&] {
    platform::gui::closeModalWindows();
    finish();
  };
  // Ended while it started: no loop, the settings it read are written back.
  if (exitCode == 0 && !ending) {
    status.start(kStatusMs);
    quitPoll.start(kQuitPollMs);
    application.exec();
  }
  finish();
  // The display went away while the host ended: said, and the end is 1.
  if (platform::gui::DisplayEnd::lost()) {
    displayEnd.say();
    return 1;
  }
  return exitCode;
}
