// Engine events handed to the GUI thread: at once on the GUI thread,
// queued from others, nothing after close (also while another thread keeps
// raising events and the window they touch is freed); the status timer an
// engine thread pauses, and its rest.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include "engine_event_port.h"
#include "gui_app.h"
#include "status_timer.h"

namespace {

using platform::gui::EngineEventPort;
using platform::gui::StatusTimer;

using EngineEvents = vz_gui_test::AppTest;

TEST_F(EngineEvents, OnTheGuiThreadTheHandlerRunsBeforeDeliverReturns) {
  EngineEventPort port;
  bool ran = false;
  EXPECT_TRUE(port.deliver([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST_F(EngineEvents, FromAnotherThreadHandlersRunLaterOnTheGuiThreadInOrder) {
  EngineEventPort port;
  std::vector<int> seen;
  std::vector<QThread*> threads;
  std::thread engine([&] {
    for (int i = 0; i < 5; ++i)
      port.deliver([&, i] {
        seen.push_back(i);
        threads.push_back(QThread::currentThread());
      });
  });
  engine.join();
  EXPECT_TRUE(seen.empty());  // nothing ran on the engine thread
  EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 5; }, 2000));
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
  for (QThread* t : threads) EXPECT_EQ(t, _app->thread());
}

TEST_F(EngineEvents, CloseDropsQueuedAndLaterEvents) {
  EngineEventPort port;
  int ran = 0;
  std::thread([&] { port.deliver([&] { ++ran; }); }).join();
  port.close();
  EXPECT_FALSE(port.deliver([&] { ++ran; }));
  std::thread([&] { EXPECT_FALSE(port.deliver([&] { ++ran; })); }).join();
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(port.closed());
}

// An engine thread keeps raising events that touch a window while the
// window closes: from close() on none runs, and freeing the window right
// after is safe (ASan watches).
TEST_F(EngineEvents, EventsRaisedWhileTheWindowClosesNeverTouchIt) {
  EngineEventPort port;
  auto* window = new QLabel("status");
  window->show();
  std::atomic<bool> running{true};
  std::atomic<int> raised{0};
  int handled = 0;
  std::thread engine([&] {
    while (running.load()) {
      const int n = raised.fetch_add(1);
      port.deliver([&, n] {
        window->setText(QString::number(n));
        ++handled;
      });
    }
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return handled > 50; }, 5000));
  port.close();  // the form starts closing
  delete window;
  const int before = raised.load();
  EXPECT_TRUE(QTest::qWaitFor([&] { return raised.load() > before + 1000; }, 5000));
  QCoreApplication::processEvents();
  running = false;
  engine.join();
  QCoreApplication::processEvents();
}

TEST_F(EngineEvents, StatusTimerSkipsTicksWhilePausedFromAnotherThread) {
  StatusTimer timer(5);
  int ticks = 0;
  timer.setOnTick([&] { ++ticks; });
  EXPECT_EQ(timer.interval(), 5);
  EXPECT_TRUE(timer.tick());
  std::thread([&] { timer.pause(); }).join();  // "TimerStop" on an engine thread
  EXPECT_TRUE(timer.paused());
  EXPECT_FALSE(timer.tick());
  timer.setEnabled(true);
  QTest::qWait(40);
  EXPECT_EQ(ticks, 1);
  std::thread([&] { timer.resume(); }).join();  // "TimerStart"
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
  timer.setEnabled(false);
  EXPECT_FALSE(timer.enabled());
}

TEST_F(EngineEvents, StatusTimerRestsAndComesBackUnlessSwitchedMeanwhile) {
  StatusTimer timer(5);
  timer.setEnabled(true);
  timer.restFor(50);
  EXPECT_FALSE(timer.enabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return timer.enabled(); }, 2000));

  timer.restFor(20);
  timer.setEnabled(false);  // the program closes meanwhile
  QTest::qWait(60);
  EXPECT_FALSE(timer.enabled());
}

// A tick that left work asks for one more soon, long before the interval;
// not while the timer is off, nor once it is switched off meanwhile.
TEST_F(EngineEvents, StatusTimerTicksSoonOnceWhileOn) {
  StatusTimer timer(60000);
  int ticks = 0;
  timer.setOnTick([&] { ++ticks; });
  timer.soon(1);
  QTest::qWait(30);
  EXPECT_EQ(ticks, 0) << "off";
  timer.setEnabled(true);
  timer.soon(1);
  EXPECT_TRUE(timer.soonPending());
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks == 1; }, 2000));
  EXPECT_FALSE(timer.soonPending());
  QTest::qWait(30);
  EXPECT_EQ(ticks, 1) << "once";
  timer.soon(20);
  timer.setEnabled(false);
  QTest::qWait(60);
  EXPECT_EQ(ticks, 1) << "switched off meanwhile";
}

}  // namespace
