// Hands a program's UI callback events to its GUI thread without making
// the engine wait. An engine raises its events on the thread doing the
// work (status receiver, graph events, remote calls) or on the GUI thread
// inside the program's own call; the program's callback decodes what it
// needs of the datum there (it lives only during the call) and delivers a
// handler: on the GUI thread it runs at once, from any other thread it is
// queued for the GUI thread and the callback returns.
//
// From close() on (the main form starts closing) nothing runs any more:
// later deliveries are dropped and queued ones are discarded, so no event
// touches the windows being freed, and no engine thread is ever left
// waiting for the GUI thread while the engine shuts down.
//
// Threads: deliver() from any thread; the rest on the GUI thread (the
// thread that made the port). The port must outlive every thread that may
// deliver (keep it until the engine's Shutdown has returned).
//
// A program's callback, with the port and its StatusTimer made before the
// engine starts and kept until after its Shutdown:
//
//   int UICallback(const char* event, intptr_t datum, void*) {
//     if (std::strcmp(event, "TimerStop") == 0) statusTimer.pause();   // before the engine goes on
//     else if (std::strcmp(event, "TimerStart") == 0) statusTimer.resume();
//     else if (std::strcmp(event, "ResizePanel") == 0)
//       events.deliver([index = static_cast<int>(datum)] { MainForm->ResizeVideoPanel(index); });
//     return 0;
//   }
//
// The handler reaches the form only on the GUI thread, and only until the
// form's close handler has called events.close().
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::gui {

class EngineEventPort {
 public:
  EngineEventPort();
  ~EngineEventPort();
  EngineEventPort(const EngineEventPort&) = delete;
  EngineEventPort& operator=(const EngineEventPort&) = delete;

  // Runs `handler` on the GUI thread: at once when called there, else
  // queued. False when the port is closed (nothing runs).
  bool deliver(std::function<void()> handler);
  // Ignores every event from now on, including those already queued.
  void close();
  bool closed() const { return _closed.load(); }

 private:
  std::unique_ptr<QObject> _context;  // lives on the GUI thread; queued handlers run in it
  std::mutex _mutex;                  // orders deliveries against close()
  std::atomic<bool> _closed{false};   // written under _mutex
};

}  // namespace platform::gui
