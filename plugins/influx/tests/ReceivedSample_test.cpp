#include "ReceivedSample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SamplePool, ReleasedRecordIsHandedOutAgainFromTheFirst) {
  SamplePool pool;
  ReceivedSample* a = pool.acquire();
  ReceivedSample* b = pool.acquire();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->getRefCount(), 1);
  b->release();
  a->release();
  EXPECT_EQ(pool.acquire(), a);  // scans from the first record
  EXPECT_EQ(pool.acquire(), b);
  EXPECT_EQ(pool.size(), 2u);
}

// After a burst of large pictures (a type settling keeps six) a stream needs
// one or two records: those the pool no longer hands out give their buffers
// back; the ones in use keep theirs.
TEST(SamplePool, RecordsLeftUnusedGiveTheirBuffersBack) {
  constexpr uint32_t kLarge = 4u << 20, kSmall = 1000;
  SamplePool pool;
  std::vector<ReceivedSample*> burst;
  for (int i = 0; i < 6; ++i) {
    burst.push_back(pool.acquire());
    ASSERT_TRUE(burst.back()->setDataLength(kLarge));
  }
  for (ReceivedSample* r : burst) r->release();
  ReceivedSample* held = nullptr;  // one kept out meanwhile, as a queued sample is
  for (uint64_t i = 0; i < 2 * SamplePool::kIdleHandOuts; ++i) {
    ReceivedSample* r = pool.acquire();
    ASSERT_TRUE(r->setDataLength(kSmall));
    if (held == nullptr) {
      held = r;
      continue;
    }
    r->release();
  }
  EXPECT_EQ(pool.size(), 6u);
  size_t idle = 0;
  for (ReceivedSample* r : burst)
    if (r != held) idle += r->getCapacity();
  EXPECT_LE(idle, size_t{kSmall}) << "only the record in steady use keeps a buffer";
  EXPECT_EQ(held->getDataLength(), kSmall) << "a record out is left alone";
  held->release();
}

TEST(ReceivedSample, BufferGrowsOnlyPastTheCurrentLength) {
  ReceivedSample r;
  r.setDataLength(100);
  const uint8_t* first = r.getData();
  r.setDataLength(50);
  EXPECT_EQ(r.getData(), first);
  r.setDataLength(80);  // above the current length of 50: a new buffer
  EXPECT_EQ(r.getDataLength(), 80u);
  r.getData()[79] = 1;  // ASan checks the size
}

// A record keeps its buffer for the samples it takes while they need it: a
// large picture's buffer goes once only small samples come, a steady stream
// reuses its buffer, and so does one whose large samples recur (key frames).
TEST(ReceivedSample, BufferHoldsALargePictureOnlyWhileSuchPicturesCome) {
  constexpr uint32_t kLarge = 4u << 20, kSmall = 100u << 10, kWindows = 3 * zeRecentNeed::kWindow;
  ReceivedSample r;
  ASSERT_TRUE(r.setDataLength(kLarge));
  for (uint32_t i = 0; i < kWindows; ++i) ASSERT_TRUE(r.setDataLength(kSmall - i % 2));
  EXPECT_LE(r.getCapacity(), 2 * size_t{kSmall}) << "the large picture's memory is given back";
  const uint8_t* steady = r.getData();
  for (uint32_t i = 0; i < kWindows; ++i) ASSERT_TRUE(r.setDataLength(kSmall - i % 2));
  EXPECT_EQ(r.getData(), steady) << "a steady stream allocates nothing";
  ASSERT_TRUE(r.setDataLength(kLarge));
  const uint8_t* recurring = r.getData();
  for (uint32_t i = 1; i <= kWindows; ++i) ASSERT_TRUE(r.setDataLength(i % 8 == 0 ? kLarge : kSmall));
  EXPECT_EQ(r.getData(), recurring) << "large pictures that recur keep their buffer";
  r.getData()[kSmall - 1] = 1;  // ASan checks the size
}

TEST(ReceivedSample, TimesAreOptional) {
  ReceivedSample r;
  EXPECT_EQ(r.getStartTime(), nullptr);
  const int64_t t = -7;
  r.setStartTime(&t);
  ASSERT_NE(r.getStartTime(), nullptr);
  EXPECT_EQ(*r.getStartTime(), -7);
  r.setStartTime(nullptr);
  EXPECT_EQ(r.getStartTime(), nullptr);
}

TEST(SampleList, TakeAddAssignKeepReferenceCounts) {
  SamplePool pool;
  SampleList a, b;
  EXPECT_EQ(a.take(0), nullptr);
  a.add(nullptr);
  EXPECT_EQ(a.count(), 0u);
  ReceivedSample* r1 = pool.acquire();
  ReceivedSample* r2 = pool.acquire();
  ReceivedSample* r3 = pool.acquire();
  a.add(r1);
  a.add(r2);
  b.add(r3);
  EXPECT_EQ(r1->getRefCount(), 2);
  b.assign(a);  // r3 loses one, r1 and r2 gain one
  EXPECT_EQ(r3->getRefCount(), 1);
  EXPECT_EQ(r1->getRefCount(), 3);
  EXPECT_EQ(b.count(), 2u);
  EXPECT_EQ(a.take(0), r1);
  EXPECT_EQ(r1->getRefCount(), 2);
  EXPECT_EQ(a.get(0), r2);
  a.remove(0);
  EXPECT_EQ(r2->getRefCount(), 2);
  b.clear();
  EXPECT_EQ(r1->getRefCount(), 1);
  EXPECT_EQ(r2->getRefCount(), 1);
}

}  // namespace
