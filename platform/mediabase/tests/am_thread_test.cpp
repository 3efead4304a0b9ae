#include "am_thread.h"

#include <gtest/gtest.h>

namespace {

// Answers each request with request + 1 until asked for 0.
class Echo : public CAMThread {
 public:
  ~Echo() override { Close(); }

 protected:
  DWORD ThreadProc() override {
    for (;;) {
      const DWORD r = GetRequest();
      Reply(r + 1);
      if (r == 0) return 0;
    }
  }
};

// Ends at once without answering.
class Quitter : public CAMThread {
 public:
  ~Quitter() override { Close(); }

 protected:
  DWORD ThreadProc() override {
    GetRequest();
    return 0;
  }
};

TEST(CAMThreadTest, CallWorkerGetsTheReply) {
  Echo t;
  EXPECT_EQ(t.CallWorker(1), static_cast<DWORD>(E_FAIL));  // no worker yet
  ASSERT_TRUE(t.Create());
  EXPECT_FALSE(t.Create());
  EXPECT_EQ(t.CallWorker(41), 42u);
  EXPECT_EQ(t.CallWorker(0), 1u);
  t.Close();
  EXPECT_FALSE(t.ThreadExists());
  ASSERT_TRUE(t.Create());  // a new worker after the old one ended
  EXPECT_EQ(t.CallWorker(0), 1u);
}

TEST(CAMThreadTest, WorkerThatEndsWithoutReplyDoesNotHangTheCaller) {
  Quitter t;
  ASSERT_TRUE(t.Create());
  EXPECT_EQ(t.CallWorker(7), static_cast<DWORD>(E_FAIL));
}

}  // namespace
