/*
 * Tests the little-endian byte streams and byte-order helpers. The output stream appends scalars,
 * arrays and raw bytes to a buffer that grows in 1024-byte steps and exposes it through getBuffer.
 * The input stream reads from a buffer set with setBuffer, advancing a position and setting a
 * sticky failed flag on any read that does not fit. The tests round-trip data from one stream into
 * the other and check exact bytes, capacities, positions and what a failed read leaves in its
 * destination.
 */
#include "zebyteorder.h"
#include "zeinputbytestream.h"
#include "zeoutputbytestream.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Copies the stream's current contents; getBuffer yields the data pointer and the byte count.
std::vector<unsigned char> bytes(const zeOutputByteStream& s) {
  const char* data = nullptr;
  uint32_t n = 0;
  s.getBuffer(&data, &n);
  return std::vector<unsigned char>(data, data + n);
}

TEST(ZeOutputByteStream, EncodesEveryTypeLittleEndian) {
  zeOutputByteStream s;
  // Only the low bits are kept: 300 is 0x12C, giving 0x2C, and the short 0x12345 keeps 0x2345,
  // written as 45 23.
  s.writeByte(300);
  s.writeShort(0x12345);
  s.writeInt(0x12345678);
  const short shorts[2] = {0x0102, -2};
  s.writeShort(shorts, 2);
  const int ints[1] = {-1};
  // -1 is written as four 0xFF bytes.
  s.writeInt(ints, 1);
  const int64_t longs[1] = {0x0102030405060708};
  s.writeInt64(longs, 1);
  s.writeBytes("ab", 2);
  const std::vector<unsigned char> want = {
      0x2C, 0x45, 0x23, 0x78, 0x56, 0x34, 0x12, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 'a', 'b'};
  EXPECT_EQ(bytes(s), want);
}

TEST(ZeOutputByteStream, GrowsInWholeStepsAndKeepsBufferOnReset) {
  // Capacity grows in whole 1024-byte steps: 1025 needs 2048, 1000 then 5000 makes 6000 and needs
  // 6144, and exactly 1024 still fits in 1024.
  struct Case { uint32_t first, second, capacity; } cases[] = {
      {1, 0, 1024}, {1025, 0, 2048}, {1000, 5000, 6144}, {1024, 0, 1024}};
  for (const Case& c : cases) {
    zeOutputByteStream s;
    std::vector<char> block(c.first + c.second, 'x');
    s.write(block.data(), c.first);
    s.write(block.data(), c.second);
    EXPECT_EQ(s.getCapacity(), c.capacity) << c.first << "+" << c.second;
    EXPECT_EQ(bytes(s).size(), c.first + c.second);
  }
  zeOutputByteStream s;
  s.writeInt(1);
  const char* before = nullptr;
  uint32_t n = 0;
  s.getBuffer(&before, &n);
  // reset empties the stream but keeps the same buffer address.
  s.reset();
  const char* after = nullptr;
  s.getBuffer(&after, &n);
  EXPECT_EQ(after, before);
  EXPECT_EQ(n, 0u);
}

TEST(ZeInputByteStream, ReadsBackWhatWasWritten) {
  zeOutputByteStream w;
  w.writeByte(0xAB);
  w.writeShort(0xBEEF);
  w.writeInt(-5);
  // 1 << 40 puts a bit in the upper half of the 64-bit value.
  const int64_t big[2] = {-1, 1LL << 40};
  w.writeInt64(big, 2);
  const char* data = nullptr;
  uint32_t n = 0;
  w.getBuffer(&data, &n);

  zeInputByteStream r;
  r.setBuffer(data, n);
  unsigned char b = 0;
  unsigned short sh = 0;
  int i = 0;
  int64_t got[2] = {};
  EXPECT_TRUE(r.readByte(&b));
  EXPECT_TRUE(r.readShort(&sh));
  EXPECT_TRUE(r.readInt(&i));
  EXPECT_TRUE(r.readInt64(got, 2));
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(sh, 0xBEEF);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(got[0], -1);
  EXPECT_EQ(got[1], 1LL << 40);
  // Every written byte is consumed, with nothing left over.
  EXPECT_EQ(r.getRemaining(), 0u);
  EXPECT_FALSE(r.failed());
}

// A read that does not fit fails, zeroes exactly its destination, keeps the position
// and leaves the flag set.
TEST(ZeInputByteStream, TruncatedReadsFailWithoutTouchingMore) {
  const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
  // Each case asks for more than is left: 3 then 4 needs 7 of 6, 6 then 1 reads past the end, and
  // 0 then 7 overruns at once.
  struct Case { uint32_t skip, n; } cases[] = {{3, 4}, {6, 1}, {0, 7}};
  for (const Case& c : cases) {
    zeInputByteStream r;
    r.setBuffer(data, sizeof data);
    unsigned char skip[8];
    ASSERT_TRUE(r.readBytes(skip, c.skip));
    unsigned char out[8];
    std::memset(out, 0x55, sizeof out);
    EXPECT_FALSE(r.readBytes(out, c.n)) << c.skip << "+" << c.n;
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.getPosition(), c.skip);
    // Exactly the first n bytes of out are zeroed; the bytes beyond keep 0x55.
    for (uint32_t k = 0; k < sizeof out; ++k) EXPECT_EQ(out[k], k < c.n ? 0 : 0x55) << k;
  }
}

TEST(ZeInputByteStream, ScalarAndArrayFailuresGiveZero) {
  const unsigned char data[3] = {1, 2, 3};
  zeInputByteStream r;
  r.setBuffer(data, sizeof data);
  int i = 99;
  EXPECT_FALSE(r.readInt(&i));
  EXPECT_EQ(i, 0);
  short pair[2] = {9, 9};
  EXPECT_FALSE(r.readShort(pair, 2));
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 0);
  int huge[1] = {9};
  EXPECT_FALSE(r.readInt(huge, 0x40000000u));  // 4n would wrap to 0
  // The wrapped size still fails, and the position does not move.
  EXPECT_EQ(r.getPosition(), 0u);
  unsigned short s = 0;
  EXPECT_TRUE(r.readShort(&s));  // what fits still reads
  // Bytes 1, 2 read little-endian give 0x0201, while the failed flag stays set from the earlier
  // reads.
  EXPECT_EQ(s, 0x0201);
  EXPECT_TRUE(r.failed());
  // A zero-length read with no destination succeeds.
  EXPECT_TRUE(r.read(nullptr, 0));

  // A stream with no buffer fails every read and zeroes the destination; setBuffer then clears the
  // failed flag.
  zeInputByteStream none;
  unsigned char b = 7;
  EXPECT_FALSE(none.readByte(&b));
  EXPECT_EQ(b, 0);
  none.setBuffer(data, 3);
  EXPECT_FALSE(none.failed());
}

TEST(ZeByteOrder, StoresLowByteFirstAndReadsBackAnyAlignment) {
  // The values go at b + 1, an odd address, and b[0] must stay 0, showing nothing is written
  // before the target.
  unsigned char b[9] = {};
  ze::putLE16(b + 1, 0x0102);
  EXPECT_EQ(std::vector<unsigned char>(b + 1, b + 3), (std::vector<unsigned char>{0x02, 0x01}));
  EXPECT_EQ(ze::getLE16(b + 1), 0x0102);
  ze::putLE32(b + 1, 0x01020304u);
  EXPECT_EQ(std::vector<unsigned char>(b + 1, b + 5), (std::vector<unsigned char>{4, 3, 2, 1}));
  EXPECT_EQ(ze::getLE32(b + 1), 0x01020304u);
  ze::putLE64(b + 1, 0x8102030405060708u);
  EXPECT_EQ(std::vector<unsigned char>(b + 1, b + 9), (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 0x81}));
  EXPECT_EQ(ze::getLE64(b + 1), 0x8102030405060708u);
  EXPECT_EQ(b[0], 0);
}

}  // namespace
