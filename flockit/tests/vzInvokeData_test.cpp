// Invoke data: byte layout, growth, and reads that must not run past the data.
#include <gtest/gtest.h>

#include <vector>

#include "vzInvokeData.h"

namespace {

// Only the valid bytes up to the data length are copied, not the whole capacity.
std::vector<uint8_t> bytesOf(const vzInvokeData& data) {
  return {data.getData(), data.getData() + data.getDataLength()};
}

// Loads raw bytes through `_write`, so reading starts at position 0. A zero-length write is
// refused, which leaves the data empty.
vzInvokeData fromBytes(const std::vector<uint8_t>& bytes) {
  vzInvokeData data;
  data._write(bytes.data(), bytes.size());
  return data;
}

TEST(vzInvokeData, WritesValuesInOrderWithoutTags) {
  vzInvokeData data;
  data.writeBool(true);
  data.writeInt(7);
  data.writeString("ab");
  // A bool takes one byte and an int takes four bytes little-endian. A string is a four-byte
  // length followed by its bytes with no zero, 1 + 4 + 4 + 2 = 11 bytes, which is where reading
  // ends.
  EXPECT_EQ(bytesOf(data), (std::vector<uint8_t>{0x01, 0x07, 0, 0, 0, 0x02, 0, 0, 0, 0x61, 0x62}));
  EXPECT_TRUE(data.readBool());
  EXPECT_EQ(data.readInt(), 7);
  EXPECT_STREQ(data.readString().c_str(), "ab");
  EXPECT_EQ(data.getReadPosition(), 11u);
}

TEST(vzInvokeData, ShortFloatAndArrays) {
  vzInvokeData data;
  const int ints[] = {1, -2};
  const bool bools[] = {true, false, true};
  data.writeShort(-3);
  data.writeFloat(1.5f);
  data.writeInt(ints, 2);
  data.writeBool(bools, 3);
  // The short takes 2 bytes, the float 4, the two ints 8, and each of the three bools one byte, 17
  // in all.
  EXPECT_EQ(data.getDataLength(), 2u + 4 + 8 + 3);
  EXPECT_EQ(data.readShort(), -3);
  EXPECT_EQ(data.readFloat(), 1.5f);
  int readInts[2] = {};
  data.readInt(readInts, 2);
  EXPECT_EQ(readInts[1], -2);
  bool readBools[3] = {};
  data.readBool(readBools, 3);
  EXPECT_TRUE(readBools[0] && !readBools[1] && readBools[2]);
}

TEST(vzInvokeData, ShortReadsGiveZeroAndKeepThePosition) {
  vzInvokeData empty;
  EXPECT_EQ(empty.getDataLength(), 0u);
  // An empty data has no storage, so `_read` fails and the value stays 0.
  EXPECT_EQ(empty.readInt(), 0);

  vzInvokeData data = fromBytes({9, 9});
  // Four bytes are needed but only two are present, so the read fails and the position stays at 0.
  // That leaves both bytes for the readShort below, which gives 0x0909.
  EXPECT_EQ(data.readInt(), 0);
  EXPECT_EQ(data.getReadPosition(), 0u);
  int ints[2] = {5, 5};
  // The array read is all or nothing: eight bytes are missing, so both 5s are zeroed.
  data.readInt(ints, 2);
  EXPECT_EQ(ints[0], 0);
  EXPECT_EQ(ints[1], 0);
  EXPECT_EQ(data.readShort(), 0x0909);
  // After the short the position equals the length, so nothing is left to read.
  EXPECT_EQ(data.readByte(), 0);
  EXPECT_FALSE(data.readBool());
  unsigned char none = 0;
  EXPECT_FALSE(data._read(&none, 0));
  EXPECT_FALSE(data._write(&none, 0));
}

TEST(vzInvokeData, StringsAreBoundedByTheirStatedLength) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* text;  // null: empty
    uint32_t position;
  };
  // With a zero inside, the text stops at the zero but the position still moves past all 3 stated
  // bytes. When the stated length runs past the end, only the four length bytes are consumed. When
  // the length itself is cut, nothing is consumed.
  const Case cases[] = {
      {"length 0", {0, 0, 0, 0}, nullptr, 4},
      {"zero inside the stated length", {3, 0, 0, 0, 'a', 0, 'b'}, "a", 7},
      {"no zero: the stated length", {2, 0, 0, 0, 'a', 'b', 'c'}, "ab", 6},
      {"stated length past the end", {4, 0, 0, 0, 'a', 'b'}, nullptr, 4},
      {"huge stated length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, nullptr, 4},
      {"length itself cut", {1, 0}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vzInvokeData data = fromBytes(c.bytes);
    const koString text = data.readString();
    if (c.text == nullptr) {
      EXPECT_TRUE(text.isEmpty());
    } else {
      EXPECT_STREQ(text.c_str(), c.text);
    }
    EXPECT_EQ(data.getReadPosition(), c.position);
  }
}

TEST(vzInvokeData, CapacityGrowsBy128AndKeepsTheBytes) {
  vzInvokeData data;
  std::vector<uint8_t> block(128);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
  // Exactly 128 bytes fill one step, so no rounding beyond 128 is needed.
  data._write(block.data(), block.size());
  EXPECT_EQ(data.getCapacity(), 128u);
  const unsigned char* storage = data.getData();
  data.writeByte(0xAA);
  // One more byte needs 129, which rounds up to 256. The old bytes are copied into the new
  // storage.
  EXPECT_EQ(data.getCapacity(), 256u);
  EXPECT_EQ(data.getData()[127], 127);
  EXPECT_EQ(data.getData()[128], 0xAA);

  // A large write grows in one step.
  std::vector<uint8_t> large(1000, 1);
  data._write(large.data(), large.size());
  EXPECT_EQ(data.getCapacity(), 1152u);  // 1129 rounded up to 128

  storage = data.getData();
  data.reset();
  data._write(large.data(), large.size());
  // The capacity of 1152 already covers 1000 bytes, so reserve does not allocate again.
  EXPECT_EQ(data.getData(), storage);  // reused
}

TEST(vzInvokeData, CopiesOwnTheirStorageAndReadFromTheStart) {
  vzInvokeData source;
  source.writeInt(42);
  source.readInt();
  vzInvokeData copy(source);
  EXPECT_NE(copy.getData(), source.getData());
  // A 4-byte copy gets `roundUp(4)` = 128 of storage. It reads from 0 even though the source had
  // already read its int.
  EXPECT_EQ(copy.getCapacity(), 128u);
  EXPECT_EQ(copy.readInt(), 42);
  vzInvokeData assigned;
  assigned = source;
  const vzInvokeData& self = assigned;
  // Self-assignment returns at once, so the data is left intact.
  assigned = self;
  EXPECT_EQ(assigned.readInt(), 42);
  vzInvokeData empty;
  vzInvokeData emptyCopy(empty);
  // An empty source never triggers reserve, so the copy keeps no storage.
  EXPECT_EQ(emptyCopy.getData(), nullptr);
}

TEST(vzInvokeData, SetDataLengthTakesAReceivedBlock) {
  vzInvokeData data;
  data.writeInt(1);
  data.readInt();
  // 300 rounds up to 384. The position goes back to 0, ready to read a block that a receiver
  // fills.
  data.setDataLength(300);
  EXPECT_EQ(data.getDataLength(), 300u);
  EXPECT_EQ(data.getReadPosition(), 0u);
  EXPECT_EQ(data.getCapacity(), 384u);
}

}  // namespace
