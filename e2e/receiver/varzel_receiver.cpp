// varzel-receiver: the receiver engine in a bare window, standing in for the
// receiver desk (pellamdesk) where this tree does not build it yet. The
// engine renders into the window's panel, the window takes the video's size
// when the engine asks, and a timer does what the desk's does: a remote quit
// ends it, the pointer region follows the window, the caption is updated.
// The engine's settings come from the store as the desk's do. The rig runs
// pellamdesk whenever it is built.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "engine_event_port.h"
#include "native_video_panel.h"
#include "pellam_flat.h"
#include "qt_message_box.h"
#include "status_timer.h"

namespace {

constexpr int kTickMs = 200;

class ReceiverWindow : public QWidget {
 public:
  ReceiverWindow() : _panel(new platform::gui::NativeVideoPanel(this)) {
    setWindowTitle("Varzel receiver");
    _panel->setColor(Qt::black);
    resize(320, 240);
  }
  HWND owner() { return _panel->nativeId(); }
  void setEngineRunning(bool running) { _running = running; }
  void fitTo(unsigned width, unsigned height) {
    if (width > 0 && height > 0) resize(static_cast<int>(width), static_cast<int>(height));
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    _panel->setGeometry(rect());
    if (_running) PellamComputeVideoWindow();
  }

 private:
  platform::gui::NativeVideoPanel* _panel;
  bool _running = false;
};

struct Receiver {
  ReceiverWindow* window;
  platform::gui::EngineEventPort* events;
  platform::gui::StatusTimer* timer;
};

// Called with the engine lock held, on any thread: the resize is handed to
// the GUI thread; the timer skips its ticks while the engine rebuilds.
int onEngineEvent(const char* event, intptr_t datum, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  if (std::strcmp(event, "TimerStop") == 0) {
    receiver->timer->pause();
  } else if (std::strcmp(event, "TimerStart") == 0) {
    receiver->timer->resume();
  } else if (std::strcmp(event, "ResizeForm") == 0) {
    const unsigned width = VZ_RESIZE_FORM_WIDTH(datum), height = VZ_RESIZE_FORM_HEIGHT(datum);
    receiver->events->deliver([window = receiver->window, width, height] { window->fitTo(width, height); });
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  platform::gui::installMessageBoxHandler();
  platform::gui::EngineEventPort events;
  platform::gui::StatusTimer timer(kTickMs);
  ReceiverWindow window;
  Receiver receiver{&window, &events, &timer};
  window.show();
  if (!PellamInitialize(window.owner())) {
    std::fputs("varzel-receiver: the receiver engine did not start\n", stderr);
    PellamShutdown();
    return 1;
  }
  PellamSetCallbackFunction(&onEngineEvent, &receiver);
  window.setEngineRunning(true);
  PellamComputeVideoWindow();

  timer.setOnTick([&] {
    if (PellamCheckQuit()) {
      application.quit();
      return;
    }
    PellamComputePointerRegion();
    PellamUpdateCaption();
  });
  timer.setEnabled(true);
  application.exec();

  timer.setEnabled(false);
  events.close();
  window.setEngineRunning(false);
  PellamShutdown();
  return 0;
}
