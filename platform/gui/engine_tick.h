// A periodic tick whose engine queries run off the GUI thread. An engine
// serialises every caller on one lock, which a rebuild or a slow device can
// hold for seconds; a status tick that asked on the GUI thread would hold
// the windows up as long.
//
// start() hands the query to the tick's own thread and returns at once; the
// query asks the engine and returns a handler, which then runs on the GUI
// thread (the windows are touched only there). One query is out at a time:
// a start while the last one has not come back skips the turn, runs the
// busy handler (the program says so in its status bar) and returns false.
//
//   EngineTick tick{[this] { statusLabel->setText(tr("Engine busy")); }};
//   tick.start([] {
//     const bool valid = EngineGetValid();     // the tick's thread
//     return [this, valid] { showValid(valid); };  // the GUI thread
//   });
//
// An inline tick (a remote panel's, whose calls report their outcome on the
// calling thread) runs the query and its handler within start().
//
// Threads: every member on the GUI thread (the thread that made the tick);
// queries on the tick's own thread, one after another.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

class EngineTick {
 public:
  using Handler = std::function<void()>;
  using Query = std::function<Handler()>;
  enum class Mode { OffThread, Inline };

  explicit EngineTick(Handler onBusy = {}, Mode mode = Mode::OffThread);
  // close(), then the tick's thread ends.
  ~EngineTick();
  EngineTick(const EngineTick&) = delete;
  EngineTick& operator=(const EngineTick&) = delete;

  void setOnBusy(Handler onBusy) { _onBusy = std::move(onBusy); }
  // Starts `query` unless one is out (then the busy handler runs) or the
  // tick is closed; true when it started.
  bool start(Query query);
  // A query is out: started and its handler not yet run.
  bool busy() const { return _out; }
  // Waits for the query out and runs its handler now (a program that must
  // see the engine's answer before it goes on, tests).
  void settle();
  // Waits for the query out and drops its handler; nothing starts or runs
  // any more. Before the windows the handlers touch are freed, and before
  // the engine shuts down.
  void close();

 private:
  void run();                  // the tick's thread
  void finish();               // the GUI thread: the query came back
  Handler takeAnswer(bool wait);

  Handler _onBusy;
  const Mode _mode;
  bool _out = false;     // GUI thread
  bool _closed = false;  // GUI thread
  std::unique_ptr<QObject> _context;  // on the GUI thread: the answers' queue

  std::mutex _mutex;
  std::condition_variable _changed;
  Query _query;      // handed over, not yet taken
  bool _running = false;  // a query is being asked
  Handler _answer;   // come back, not yet run
  bool _answered = false;
  bool _stop = false;
  std::thread _thread;  // made with the first query
};
