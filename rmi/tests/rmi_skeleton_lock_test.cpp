// A skeleton's channel against the engine's other entrants: closing waits for
// the request in flight, an engine lock serialises remote calls with the host,
// and a host holding that lock may still close and release the skeleton. Every
// step that could hang runs under a watchdog; the suite runs under ASan, so a
// request outliving its engine shows as a use after free.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "koCriticalSection.h"
#include "OrrinIfCases.h"
#include "OrrinSkel.h"
#include "OrrinStub.h"
#include "rmi_rig.h"

using namespace std::chrono_literals;

namespace {

// Runs `step` on a thread of its own; a step that does not end within the limit
// ends the test program, so a deadlock fails instead of hanging the suite.
void withinLimit(const char* what, const std::function<void()>& step, std::chrono::seconds limit = 5s) {
  auto done = std::async(std::launch::async, step);
  if (done.wait_for(limit) == std::future_status::timeout) {
    std::fprintf(stderr, "watchdog: %s did not return within %llds\n", what,
                 static_cast<long long>(limit.count()));
    std::abort();
  }
  done.get();
}

// A fake engine whose getValid waits until released.
class BlockingEngine : public OrrinIfFake {
 public:
  bool getValid() const override {
    entered = true;
    std::unique_lock<std::mutex> guard(_lock);
    _released.wait_for(guard, 5s, [this] { return _open; });
    finished = true;
    return true;
  }
  void release() {
    std::lock_guard<std::mutex> guard(_lock);
    _open = true;
    _released.notify_all();
  }
  mutable std::atomic<bool> entered{false};
  mutable std::atomic<bool> finished{false};

 private:
  mutable std::mutex _lock;
  mutable std::condition_variable _released;
  bool _open = false;
};

using Stub = rmitest::NotingStub<OrrinStub>;

class RmiSkeletonLock : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    engine = std::make_unique<BlockingEngine>();
    skel = new OrrinSkel(engine.get());
    stub = new Stub;
    rmitest::moveTo(*skel, testGroup(), 0);
    rmitest::moveTo(*stub, testGroup(), 3000);
  }
  void TearDown() override {
    if (engine) engine->release();
    if (stub) stub->close();
    stub = nullptr;
    skel = nullptr;
  }
  void open() {
    ASSERT_TRUE(skel->open());
    ASSERT_TRUE(stub->open());
  }

  std::unique_ptr<BlockingEngine> engine;
  // Outlives the skeleton: its channel thread may still try it until released.
  koCriticalSection lock;
  koObjectPtr<OrrinSkel> skel;
  koObjectPtr<Stub> stub;
};

TEST_F(RmiSkeletonLock, CloseWaitsForTheRequestInFlight) {
  open();
  std::thread caller([this] { stub->getValid(); });
  ASSERT_TRUE(eventually([this] { return engine->entered.load(); }));

  std::atomic<bool> closed{false};
  bool finishedBeforeClose = false;
  std::thread closer([&] {
    skel->close();
    finishedBeforeClose = engine->finished;
    closed = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(closed) << "close returned while the request was being carried out";
  engine->release();
  withinLimit("close", [&] { closer.join(); });
  EXPECT_TRUE(finishedBeforeClose);
  caller.join();
  // Nothing reaches the engine once closed; it may go at once.
  skel = nullptr;
  engine.reset();
}

TEST_F(RmiSkeletonLock, ReleaseWaitsForTheRequestInFlight) {
  open();
  std::thread caller([this] { stub->getValid(); });
  ASSERT_TRUE(eventually([this] { return engine->entered.load(); }));
  std::thread releaser([this] { engine->release(); });
  withinLimit("release of the skeleton", [this] { skel = nullptr; });
  EXPECT_TRUE(engine->finished);
  engine.reset();
  releaser.join();
  caller.join();
}

TEST_F(RmiSkeletonLock, EngineLockSerialisesRemoteCalls) {
  skel->setEngineLock(&lock);
  open();
  lock.enter();
  stub->setStart(true);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(engine->calls().empty()) << "a remote call ran while the host held the engine lock";
  lock.leave();
  const auto calls = engine->waitFor(1, 2s);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "setStart");
  skel->close();
}

TEST_F(RmiSkeletonLock, HostHoldingTheEngineLockMayCloseAndRelease) {
  skel->setEngineLock(&lock);
  open();
  lock.enter();
  stub->setStart(true);
  std::this_thread::sleep_for(100ms);  // the request now waits for the lock
  withinLimit("close under the engine lock", [this] { skel->close(); });
  withinLimit("release under the engine lock", [this] { skel = nullptr; });
  lock.leave();
  EXPECT_TRUE(engine->calls().empty()) << "a request ran after its channel was closed";
}

TEST_F(RmiSkeletonLock, HostMovesTheChannelWhileRequestsArrive) {
  skel->setEngineLock(&lock);
  open();
  engine->release();
  std::atomic<bool> stop{false};
  std::thread remote([&] {
    while (!stop) stub->setStart(true);
  });
  const koString home = testGroup();
  const koString away = testGroup(20);
  for (int i = 0; i < 20; ++i) {
    withinLimit("move", [&] {
      lock.enter();
      skel->followAddress(i % 2 ? home : away);
      skel->followTimeToLive(1 + i % 2);
      lock.leave();
    });
  }
  stop = true;
  remote.join();
  // The last move (i = 19) went home with a time to live of 2.
  EXPECT_EQ(skel->getChannelAddress(), home.c_str());
  EXPECT_EQ(skel->getChannelTimeToLive(), 2u);
  EXPECT_EQ(skel->getRMIProperty()->getAddress(), home.c_str());
}

}  // namespace
