/*
 * Tests for zeArray and zeHash. The zeArray cases check how setSize picks a capacity in steps of
 * the default growth of 16, and how removal keeps the capacity and the element order. The zeHash
 * case checks the default table size, duplicate keys, removing only the first match, and lookup by
 * position.
 */
#include "zearray.h"
#include "zehash.h"
#include "zestring.h"

#include <gtest/gtest.h>

namespace {

TEST(ZeArray, SetSizeGrowsPastTheSize) {
  // setSize adds (n - capacity) / 16 + 1 steps of 16 when n reaches the capacity. For example, 16
  // gives 0 + 16 * 2 = 32, and 40 gives 16 * 3 = 48, so the capacity always ends above the size.
  struct Case { uint32_t size, capacity; } cases[] = {{15, 16}, {16, 32}, {0, 16}, {40, 48}};
  for (const Case& c : cases) {
    zeArray<int> a;
    a.setSize(c.size);
    EXPECT_EQ(a.getCapacity(), c.capacity) << c.size;
    EXPECT_EQ(a.getSize(), c.size);
  }
}

TEST(ZeArray, RemoveKeepsCapacityAndOrder) {
  zeArray<zeString> a;
  for (const char* s : {"a", "b", "c", "d"}) a.append(s);
  a.removeAt(3);
  a.removeAt(1);
  a.removeAt(7);  // out of range: nothing
  ASSERT_EQ(a.getSize(), 2u);
  // Appending four strings grew the capacity once, to 16, and removeAt never shrinks it.
  EXPECT_EQ(a.getCapacity(), 16u);
  EXPECT_TRUE(a[0] == "a");
  EXPECT_TRUE(a[1] == "c");
  // Shrinking the capacity below the size keeps only the first min(2, 1) elements.
  a.setCapacity(1);
  EXPECT_EQ(a.getSize(), 1u);
  a.removeAll();
  EXPECT_EQ(a.getCapacity(), 0u);
}

TEST(ZeHash, DuplicateKeysAndBucketOrder) {
  // A table size of 0 selects the default of 101 buckets.
  zeHash<zeString> h(0);
  EXPECT_EQ(h.getTableSize(), 101u);
  h.add("10.0.0.1", "10.0.0.1");
  h.add("10.0.0.1", "10.0.0.1");
  h.add("10.0.0.2", "10.0.0.2");
  EXPECT_EQ(h.getSize(), 3u);
  EXPECT_TRUE(h.contains("10.0.0.1"));
  h.remove("10.0.0.1");
  EXPECT_EQ(h.getSize(), 2u);
  EXPECT_TRUE(h.contains("10.0.0.1"));
  h.remove("absent");
  EXPECT_EQ(h.getSize(), 2u);
  // The two entries left sit at positions 0 and 1, so position 2 is past the end.
  ASSERT_NE(h.getAt(1), nullptr);
  EXPECT_EQ(h.getAt(2), nullptr);
  h.removeAll();
  EXPECT_EQ(h.getSize(), 0u);
  EXPECT_FALSE(h.contains("10.0.0.2"));
}

}  // namespace
