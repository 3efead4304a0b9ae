// The mixer's byte ring: space and data checks, overwritten bytes, resizing,
// and counters that wrap at 2^32 with a capacity that does not divide it.
#include "AudioRingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Returns n consecutive byte values starting at first, wrapping past 255.
std::vector<uint8_t> run(uint8_t first, uint32_t n) {
  std::vector<uint8_t> out(n);
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i);
  return out;
}

TEST(AudioRingBuffer, RefusesWhatCannotFit) {
  AudioRingBuffer ring(8);
  const std::vector<uint8_t> nine = run(0, 9);
  EXPECT_FALSE(ring.write(nine.data(), 9, false));
  EXPECT_FALSE(ring.write(nine.data(), 9, true));
  // Six of eight bytes are now used, so a 3-byte write cannot fit without overwrite.
  EXPECT_TRUE(ring.write(nine.data(), 6, false));
  EXPECT_FALSE(ring.write(nine.data(), 3, false)) << "only 2 bytes free";
  EXPECT_TRUE(ring.write(nine.data(), 2, false));
  std::vector<uint8_t> out(9);
  // Nine is more than the capacity, so the read fails even though the ring holds eight bytes.
  EXPECT_FALSE(ring.read(out.data(), 9));
  EXPECT_TRUE(ring.read(out.data(), 8));
  EXPECT_FALSE(ring.read(out.data(), 1)) << "empty";
}

TEST(AudioRingBuffer, NoStorageRefusesEverything) {
  AudioRingBuffer ring(0);
  uint8_t byte = 1;
  // Even zero-length operations fail when there is no storage.
  EXPECT_FALSE(ring.write(&byte, 0, false));
  EXPECT_FALSE(ring.read(&byte, 0));
  EXPECT_EQ(ring.getCapacity(), 0u);
}

// Bytes written in chunks of one size and read in chunks of another come out
// in order, from any starting count, across the wrap of both counters.
TEST(AudioRingBuffer, StreamsAcrossTheCounterWrap) {
  // Each start makes both counters wrap during the run; 0xFFFFFFFF wraps on the first write.
  const uint32_t starts[] = {0, 0xFFFFFFFFu - 20, 0xFFFFFFFFu, 0xFFFFFFFFu - 6, 0x80000000u};
  for (uint32_t start : starts) {
    AudioRingBuffer ring(7);
    ring.restartAt(start);
    std::vector<uint8_t> got;
    uint8_t next = 0;
    for (int round = 0; round < 40; ++round) {
      const std::vector<uint8_t> chunk = run(next, 3);
      // next advances only on an accepted write, so the expected byte sequence has no gaps.
      if (ring.write(chunk.data(), 3, false)) next = static_cast<uint8_t>(next + 3);
      uint8_t pair[2];
      if (ring.read(pair, 2)) got.insert(got.end(), pair, pair + 2);
      // Non-overwriting writes never let the queued count exceed the capacity.
      ASSERT_LE(ring.getQueued(), 7u) << start;
    }
    // Each round writes 3 and reads 2 until the ring fills, so most rounds deliver a pair.
    ASSERT_GT(got.size(), 30u) << start;
    EXPECT_EQ(got, run(0, static_cast<uint32_t>(got.size()))) << start;
  }
}

TEST(AudioRingBuffer, FreeSpaceIsRightJustBeforeTheWrap) {
  AudioRingBuffer ring(7);
  // Both counters start at 0xFFFFFFFB; writing 7 bytes wraps written to 2 while the queued count
  // is still 7.
  ring.restartAt(0xFFFFFFFFu - 4);
  const std::vector<uint8_t> bytes = run(1, 7);
  // An empty ring takes a full capacity although written + length wraps.
  EXPECT_TRUE(ring.write(bytes.data(), 7, false));
  EXPECT_EQ(ring.getQueued(), 7u);
  EXPECT_FALSE(ring.write(bytes.data(), 1, false));
  std::vector<uint8_t> out(7);
  EXPECT_TRUE(ring.read(out.data(), 7));
  EXPECT_EQ(out, bytes);
}

TEST(AudioRingBuffer, ReadSkipsOverwrittenBytes) {
  AudioRingBuffer ring(5);
  // Trace: the second write wraps written to 6 and leaves _writeAt at 3. read then sets _read to 1
  // and starts at offset 3, yielding bytes 13–17.
  ring.restartAt(0xFFFFFFFEu);
  const std::vector<uint8_t> bytes = run(10, 8);
  EXPECT_TRUE(ring.write(bytes.data(), 4, true));
  EXPECT_TRUE(ring.write(bytes.data() + 4, 4, true));
  std::vector<uint8_t> out(5);
  EXPECT_TRUE(ring.read(out.data(), 5));
  EXPECT_EQ(out, run(13, 5)) << "the last five written";
  EXPECT_FALSE(ring.read(out.data(), 1));
}

TEST(AudioRingBuffer, ResizeEmptiesUnlessUnchanged) {
  AudioRingBuffer ring(8);
  const std::vector<uint8_t> bytes = run(1, 6);
  ASSERT_TRUE(ring.write(bytes.data(), 6, false));
  // The same capacity keeps the six queued bytes.
  EXPECT_TRUE(ring.resize(8));
  EXPECT_EQ(ring.getQueued(), 6u);
  EXPECT_TRUE(ring.resize(4));
  EXPECT_EQ(ring.getCapacity(), 4u);
  EXPECT_EQ(ring.getQueued(), 0u);
  // Filled with 9s, so a read that wrongly copied something would show.
  uint8_t out[4] = {9, 9, 9, 9};
  EXPECT_FALSE(ring.read(out, 1));
  ASSERT_TRUE(ring.write(bytes.data(), 4, false));
  ring.reset();
  EXPECT_EQ(ring.getQueued(), 0u);
  // A capacity of 0 frees the storage, so every later write fails.
  EXPECT_TRUE(ring.resize(0));
  EXPECT_FALSE(ring.write(bytes.data(), 1, false));
}

}  // namespace
