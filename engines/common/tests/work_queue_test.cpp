// An engine's work thread: order, replacement by key, the cap on waiting
// tasks and its report, drain, a bounded settle, stop, and the keys of the
// remote calls handed to it.
#include "work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using engines::WorkQueue;

// The drop reports of a queue: each dropped task's key and the tasks waiting.
struct Drops {
  std::mutex mutex;
  std::vector<std::pair<int, std::size_t>> seen;
  WorkQueue::Dropped report() {
    return [this](int key, std::size_t waiting) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.emplace_back(key, waiting);
    };
  }
};

TEST(WorkQueue, RunsInOrderAndReplacesWaitingTasksOfAKey) {
  WorkQueue queue(nullptr);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::mutex mutex;
  std::vector<int> ran;
  const auto record = [&](int n) {
    std::lock_guard<std::mutex> lock(mutex);
    ran.push_back(n);
  };
  queue.post(0, [gate] { gate.wait(); });  // holds the thread while the rest queues up
  queue.post(0, [&] { record(1); });
  queue.post(7, [&] { record(2); });
  queue.post(0, [&] { record(3); });
  queue.post(7, [&] { record(4); });  // replaces 2 in its place
  queue.post(0, [&] { record(5); });  // key 0 never replaces
  release.set_value();
  queue.drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 4, 3, 5}));
}

TEST(WorkQueue, StopDropsWhatWaitsAndRefusesMore) {
  std::atomic<int> ran{0};
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  WorkQueue queue(nullptr);
  std::promise<void> started;
  queue.post(0, [gate, &ran, &started] {
    started.set_value();
    gate.wait();
    ++ran;
  });
  started.get_future().wait();
  for (int i = 0; i < 5; ++i) queue.post(0, [&ran] { ++ran; });
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
  });
  queue.stop();  // waits for the running task only
  releaser.join();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(queue.post(0, [&ran] { ++ran; }));
  queue.drain();  // returns at once
  EXPECT_EQ(ran, 1);
}

// A burst of tasks that never merge fills the queue up to its cap; the rest
// is dropped and reported. A settle gives up while a task holds the thread,
// and returns once everything handed over before has run.
TEST(WorkQueue, KeepsAtMostItsCapWaitingAndSettlesWithinALimit) {
  Drops drops;
  WorkQueue queue(drops.report());
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> started;
  queue.post(0, [gate, &started] {
    started.set_value();
    gate.wait();
  });
  started.get_future().wait();
  std::atomic<std::size_t> ran{0};
  for (std::size_t i = 0; i < WorkQueue::kMaxWaiting; ++i) EXPECT_TRUE(queue.post(0, [&ran] { ++ran; }));
  EXPECT_FALSE(queue.post(0, [&ran] { ++ran; })) << "one beyond the cap";
  EXPECT_FALSE(queue.post(9, [&ran] { ++ran; })) << "a new key beyond the cap";
  const std::vector<std::pair<int, std::size_t>> reported{{0, WorkQueue::kMaxWaiting}, {9, WorkQueue::kMaxWaiting}};
  EXPECT_EQ(drops.seen, reported);
  EXPECT_FALSE(queue.settle(std::chrono::milliseconds(50))) << "the first task still runs";
  release.set_value();
  EXPECT_TRUE(queue.settle(std::chrono::seconds(10)));
  EXPECT_EQ(ran, WorkQueue::kMaxWaiting);
}

// Stopped, a queue refuses without a report, and a settle returns at once.
TEST(WorkQueue, StoppedRefusesSilentlyAndIsSettled) {
  Drops drops;
  WorkQueue queue(drops.report());
  queue.stop();
  EXPECT_FALSE(queue.post(3, [] {}));
  EXPECT_TRUE(queue.settle(std::chrono::milliseconds(0)));
  EXPECT_TRUE(drops.seen.empty());
}

TEST(WorkQueue, KnowsItsThread) {
  WorkQueue queue(nullptr);
  std::promise<bool> on;
  queue.post(0, [&] { on.set_value(queue.onWorkThread()); });
  EXPECT_TRUE(on.get_future().get());
  EXPECT_FALSE(queue.onWorkThread());
}

// A skeleton's long calls: the first (freeze) under 0, which never merges;
// the others under the base plus their place; any other call is not handed,
// the empty name (a koString without text) among them.
TEST(WorkQueue, KeysTheLongRemoteCallsByName) {
  constexpr const char* kLong[] = {"freeze", "setStart", "computeVideoWindow"};
  const struct {
    const char* name;
    int base;
    int key;
  } cases[] = {
      {"freeze", 100, 0},    {"setStart", 100, 101}, {"computeVideoWindow", 100, 102},
      {"setStart", 0, 1},    {"getStart", 100, -1},  {"", 0, -1},
      {"setStar", 0, -1},    {"setStartX", 0, -1},   {"Freeze", 0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(engines::workKey(kLong, koString(c.name), c.base), c.key) << c.name << " " << c.base;
}

}  // namespace
