/*
 * Checks koArray growth, capacity and removal, koHash handling of duplicate keys and rehashing,
 * and koQuickSort on keys of several shapes and record widths. Counted keeps a count of live
 * instances, so the tests can see when koObjectPtr holders in the containers let go of their
 * objects.
 */
#include "koArray.h"
#include "koHash.h"
#include "koObjectPtr.h"
#include "koQuickSort.h"
#include "koString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// alive is shared by every test and must return to 0 at the end of each one for the counts in
// later tests to hold.
class Counted : public koObject {
  KO_CLASS_INFO(Counted, koObject)
  Counted() { ++alive; }
  static inline int alive = 0;

 protected:
  ~Counted() override { --alive; }
};

// With the default step of 16, 17 appends need a second step, giving 32; with step 4, 5 appends
// give 8; step 1 grows exactly.
TEST(koArrayTest, GrowsByWholeSteps) {
  const struct {
    unsigned step;       // 0: never set
    unsigned appends;
    unsigned capacity;
  } cases[] = {
      {0, 0, 0}, {0, 1, 16}, {0, 16, 16}, {0, 17, 32}, {4, 5, 8}, {1, 3, 3},
  };
  for (const auto& c : cases) {
    koArray<int> a;
    if (c.step) a.setGrowBy(c.step);
    for (unsigned i = 0; i < c.appends; ++i) a.append(static_cast<int>(i));
    EXPECT_EQ(a.getSize(), c.appends);
    EXPECT_EQ(a.getCapacity(), c.capacity) << "step " << c.step << ", " << c.appends << " appends";
  }
  koArray<int> zeroStep;
  zeroStep.setGrowBy(0);  // counts as the default step
  zeroStep.append(1);
  EXPECT_EQ(zeroStep.getCapacity(), 16u);
}

TEST(koArrayTest, CapacityAndSize) {
  koArray<koString> a;
  a.setSize(0);  // one step allocated, nothing in use
  EXPECT_EQ(a.getCapacity(), 16u);
  EXPECT_EQ(a.getSize(), 0u);
  // 40 rounds up to the next multiple of 16 above it, which is 48.
  a.setSize(40);  // capacity must exceed the size
  EXPECT_EQ(a.getCapacity(), 48u);
  for (unsigned i = 0; i < 40; ++i) a[i] = koString(static_cast<int>(i));
  // A capacity below the size cuts the size to 3, keeping the first elements.
  a.setCapacity(3);
  EXPECT_EQ(a.getSize(), 3u);
  EXPECT_STREQ(a[2].c_str(), "2");
  koArray<koString> copy(a);
  copy.append(copy[0]);  // an element of the storage being replaced
  EXPECT_STREQ(copy[3].c_str(), "0");
  // Capacity 0 frees all storage.
  a.setCapacity(0);
  EXPECT_EQ(a.getSize(), 0u);
  EXPECT_EQ(a.getCapacity(), 0u);
}

TEST(koArrayTest, RemoveKeepsOrder) {
  koArray<koString> a;
  for (const char* text : {"a", "b", "c"}) a.append(text);
  a.removeAt(1);
  ASSERT_EQ(a.getSize(), 2u);
  EXPECT_STREQ(a[0].c_str(), "a");
  EXPECT_STREQ(a[1].c_str(), "c");
  // Removing elements does not shrink the capacity.
  EXPECT_EQ(a.getCapacity(), 16u);
  a.removeAt(7);  // out of range: ignored
  EXPECT_EQ(a.getSize(), 2u);
  unsigned index = 99;
  EXPECT_TRUE(a.find("c", index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(a.find("b", index));
}

TEST(koArrayTest, RemovedLastHolderKeepsItsObjectUntilRebuilt) {
  {
    koArray<koObjectPtr<Counted>> a;
    for (int i = 0; i < 3; ++i) a.append(new Counted);
    a.removeAt(2);
    EXPECT_EQ(Counted::alive, 3);  // the last element stays in the storage
    a.removeAt(0);                 // the storage is rebuilt: both removed ones go
    EXPECT_EQ(Counted::alive, 1);
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(koHashTest, DuplicateKeys) {
  // A bucket count of 0 gives 101 buckets.
  koHash<int> table(0);
  EXPECT_EQ(table.getBucketCount(), 101u);
  table.insert("k", 1);
  // "K" is a separate key, so lookups are case-sensitive.
  table.insert("K", 9);
  table.insert("k", 2);
  int value = 0;
  EXPECT_TRUE(table.get("k", value));
  EXPECT_EQ(value, 1);
  // This updates the first "k" (from 1 to 3), and remove then drops that entry, so the later
  // lookup finds 2. set never inserts a missing key.
  table.set("k", 3);
  table.set("missing", 4);
  EXPECT_FALSE(table.contains("missing"));
  table.remove("k");
  EXPECT_TRUE(table.contains("k"));
  EXPECT_TRUE(table.get("k", value));
  EXPECT_EQ(value, 2);
  table.insert("", 5);  // an empty key is never found
  EXPECT_FALSE(table.get("", value));
  EXPECT_TRUE(table.get("K", value));
  EXPECT_EQ(value, 9);
}

TEST(koHashTest, RehashAndCopyKeepEntries) {
  koHash<koObjectPtr<Counted>> table;
  for (int i = 0; i < 50; ++i) table.insert(koString(i), new Counted);
  table.remove("49");  // left in its bucket's storage until the rehash
  EXPECT_EQ(Counted::alive, 50);
  // The rebuild drops the holder left behind by remove, so the live count falls to 49.
  EXPECT_TRUE(table.rehash(0));  // acts as one bucket
  EXPECT_EQ(Counted::alive, 49);
  EXPECT_EQ(table.getBucketCount(), 1u);
  koHash<koObjectPtr<Counted>> copy(7);
  // The copy holds its own references, so clearing the source keeps all 49 objects alive.
  copy = table;
  table.removeAll();
  for (int i = 0; i < 49; ++i) EXPECT_TRUE(copy.contains(koString(i))) << i;
  EXPECT_EQ(Counted::alive, 49);
  copy.removeAll();
  EXPECT_EQ(Counted::alive, 0);
}

// Size bytes per record, key included. The payload is filled with the low byte of the key, so a
// record moved only in part shows up.
template <unsigned Size>
struct Record {
  int key;
  unsigned char payload[Size - sizeof(int)];
};

template <unsigned Size>
int compareRecords(const void* a, const void* b) {
  int x = static_cast<const Record<Size>*>(a)->key, y = static_cast<const Record<Size>*>(b)->key;
  return (x > y) - (x < y);
}

template <unsigned Size>
void checkSort(const std::vector<int>& keys) {
  std::vector<Record<Size>> records(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    records[i].key = keys[i];
    std::memset(records[i].payload, keys[i] & 0xFF, sizeof records[i].payload);
  }
  koQuickSort::sort(records.data(), static_cast<unsigned>(records.size()), Size, compareRecords<Size>);
  std::vector<int> expected = keys;
  std::sort(expected.begin(), expected.end());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(records[i].key, expected[i]) << "size " << Size << ", " << keys.size() << " records, at " << i;
    // The last payload byte must travel with its key.
    ASSERT_EQ(records[i].payload[sizeof records[i].payload - 1], static_cast<unsigned char>(expected[i] & 0xFF));
  }
}

TEST(koQuickSortTest, SortsEveryShape) {
  // A fixed seed makes every run sort the same keys.
  std::mt19937 random(7);
  for (unsigned n : {0u, 1u, 2u, 31u, 32u, 33u, 100u, 1000u}) {
    std::vector<int> shuffled(n), sorted(n), reversed(n), equal(n, 4), few(n);
    for (unsigned i = 0; i < n; ++i) {
      shuffled[i] = static_cast<int>(random() % 1000);
      sorted[i] = static_cast<int>(i);
      reversed[i] = static_cast<int>(n - i);
      few[i] = static_cast<int>(random() % 3);
    }
    for (const auto* keys : {&shuffled, &sorted, &reversed, &equal, &few}) {
      checkSort<8>(*keys);
      checkSort<600>(*keys);  // records wider than the swap buffer
    }
  }
}

}  // namespace
