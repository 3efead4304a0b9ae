// A tick's engine queries off the GUI thread: one out at a time, a turn
// that finds it still out told busy, the answer shown on the GUI thread;
// settle, close and the inline tick of the remote panels.
#include <QTest>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine_tick.h"
#include "gui_app.h"

namespace {

// A query that waits until it is let go, as an engine call behind a busy lock.
class HeldQuery {
 public:
  EngineTick::Query query(int answer) {
    return [this, answer]() -> EngineTick::Handler {
      std::unique_lock lock(_mutex);
      _askedOn = std::this_thread::get_id();
      ++_asked;
      _changed.notify_all();
      _changed.wait(lock, [this] { return _open; });
      return [this, answer] {
        shownOnGuiThread = QThread::currentThread() == qApp->thread();
        shown = answer;
      };
    };
  }
  void release() {
    std::lock_guard lock(_mutex);
    _open = true;
    _changed.notify_all();
  }
  bool waitAsked(int times) {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _asked >= times; });
  }
  std::thread::id askedOn() {
    std::lock_guard lock(_mutex);
    return _askedOn;
  }

  int shown = 0;
  bool shownOnGuiThread = false;

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _open = false;
  int _asked = 0;
  std::thread::id _askedOn;
};

using EngineTickTest = vz_gui_test::AppTest;

TEST_F(EngineTickTest, AsksOffTheGuiThreadOneQueryAtATimeAndShowsTheAnswerOnIt) {
  int busy = 0;
  EngineTick tick([&busy] { ++busy; });
  HeldQuery held;
  ASSERT_TRUE(tick.start(held.query(1)));
  ASSERT_TRUE(held.waitAsked(1));
  EXPECT_NE(held.askedOn(), std::this_thread::get_id());
  EXPECT_TRUE(tick.busy());

  // The GUI thread goes on; turns meanwhile are skipped and told.
  bool handled = false;
  QTimer::singleShot(0, [&handled] { handled = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return handled; }, 1000));
  EXPECT_FALSE(tick.start(held.query(2)));
  EXPECT_FALSE(tick.start(held.query(3)));
  EXPECT_EQ(busy, 2);
  EXPECT_EQ(held.shown, 0);

  // The answer comes through the GUI thread's events; the next turn asks again.
  held.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.shown == 1; }, 10000));
  EXPECT_TRUE(held.shownOnGuiThread);
  EXPECT_FALSE(tick.busy());
  ASSERT_TRUE(tick.start(held.query(4)));
  ASSERT_TRUE(held.waitAsked(2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.shown == 4; }, 10000));
  EXPECT_EQ(busy, 2);
}

TEST_F(EngineTickTest, SettleShowsTheAnswerAtOnceAndCloseDropsIt) {
  EngineTick tick;
  HeldQuery held;
  held.release();
  ASSERT_TRUE(tick.start(held.query(7)));
  tick.settle();
  EXPECT_EQ(held.shown, 7);
  EXPECT_FALSE(tick.busy());
  QTest::qWait(10);  // the answer's own notice finds nothing left
  EXPECT_EQ(held.shown, 7);

  tick.settle();  // nothing out: nothing to wait for
  ASSERT_TRUE(tick.start(held.query(8)));
  tick.close();  // waits for the query, shows nothing
  EXPECT_FALSE(tick.busy());
  QTest::qWait(10);
  EXPECT_EQ(held.shown, 7);
  EXPECT_FALSE(tick.start(held.query(9)));
  EXPECT_EQ(held.shown, 7);
}

TEST_F(EngineTickTest, AnInlineTickAsksAndShowsWithinStart) {
  EngineTick tick({}, EngineTick::Mode::Inline);
  HeldQuery held;
  held.release();
  ASSERT_TRUE(tick.start(held.query(5)));
  EXPECT_EQ(held.askedOn(), std::this_thread::get_id());
  EXPECT_EQ(held.shown, 5);
  EXPECT_FALSE(tick.busy());
}

// A tick that goes while its query is out waits for it: the query's
// captures stay valid, its answer is not shown.
TEST_F(EngineTickTest, DestroyingWaitsForTheQueryOut) {
  HeldQuery held;
  std::thread releaser;
  {
    EngineTick tick;
    ASSERT_TRUE(tick.start(held.query(6)));
    ASSERT_TRUE(held.waitAsked(1));
    releaser = std::thread([&held] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      held.release();
    });
  }
  releaser.join();
  QTest::qWait(10);
  EXPECT_EQ(held.shown, 0);
}

}  // namespace
