// The status message on the wire, the change mask, and malformed messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "HeraldaMessage.h"
#include "zeoutputbytestream.h"

namespace {

std::vector<uint8_t> encode(const Heralda& status) {
  zeOutputByteStream writer;
  encodeHeraldaMessage(status, writer);
  const char* data = nullptr;
  uint32_t length = 0;
  writer.getBuffer(&data, &length);
  return {reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length};
}

// Reads four bytes little-endian. The top byte is widened to `uint32_t` before the 24-bit shift,
// because a promoted `int` cannot hold a high bit there; bytes FF FF FF FF give 0xFFFFFFFF.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// One setter per field, in field (and mask bit) order.
using FieldSetter = void (*)(Heralda&);
// Entry i is expected to set mask bit `1 << i`: the address at index 11 gives 0x800, `audioOn` = 0
// at index 12 gives 0x1000 (the default record has audio), and the height at index 13 gives
// 0x2000.
const FieldSetter kFieldSetters[] = {
    [](Heralda& h) { h.directVideoModeOn = 1; },
    [](Heralda& h) { h.dvInterleavedModeOn = 1; },
    [](Heralda& h) { h.focusDisplay = 3; },
    [](Heralda& h) { h.partialZoomOutputVideoResolution = 6; },
    [](Heralda& h) { h.bulgelensOutputVideoResolution = 9; },
    [](Heralda& h) { h.bulgelensMaskType = 2; },
    [](Heralda& h) { h.bulgelensMaskWidth = 160; },
    [](Heralda& h) { h.bulgelensMaskHeight = -120; },
    [](Heralda& h) { h.imageCompoundMainVideoResolution = 16; },
    [](Heralda& h) { h.imageCompoundMaskType = 1; },
    [](Heralda& h) { h.imageCompoundBlendingType = 1; },
    [](Heralda& h) { h.multicastAddress = "234.5.6.7"; },
    [](Heralda& h) { h.audioOn = 0; },
    [](Heralda& h) { h.imageCompoundMainVideoHeight = 299; },
};

// Zero fields, an empty address and the default audio-on record without a size leave no byte after
// the 42 fixed ones.
TEST(HeraldaMessage, DefaultRecordIs42ZeroBytes) {
  const auto bytes = encode(Heralda());
  ASSERT_EQ(bytes.size(), 42u);
  for (uint8_t b : bytes) EXPECT_EQ(b, 0);
}

TEST(HeraldaMessage, FieldsSitAtTheirOffsets) {
  Heralda status;
  status.directVideoModeOn = 1;
  status.dvInterleavedModeOn = 1;
  status.focusDisplay = 3;
  status.partialZoomOutputVideoResolution = 0x01020304;
  status.bulgelensMaskHeight = -1;
  status.imageCompoundBlendingType = 1;
  status.multicastAddress = "234.5.6.7";
  const auto bytes = encode(status);
  // No audio byte follows, because the default record has audio and no size.
  ASSERT_EQ(bytes.size(), 51u);  // 42 + 9
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(le32(bytes, 2), 3u);
  EXPECT_EQ(le32(bytes, 6), 0x01020304u);
  // The sixth i32 sits at 2 + 5 × 4 = 22, and −1 is all ones.
  EXPECT_EQ(le32(bytes, 22), 0xFFFFFFFFu);
  EXPECT_EQ(le32(bytes, 34), 1u);
  EXPECT_EQ(le32(bytes, 38), 9u);
  EXPECT_EQ(std::string(bytes.begin() + 42, bytes.end()), "234.5.6.7");
}

TEST(HeraldaMessage, DecodeGivesBackWhatWasEncoded) {
  Heralda status;
  for (auto set : kFieldSetters) set(status);
  const auto bytes = encode(status);
  Heralda decoded;
  ASSERT_TRUE(decodeHeraldaMessage(reinterpret_cast<const char*>(bytes.data()), bytes.size(), decoded));
  Heralda kept = status;
  // Every setter has run, address included, so a zero mask means each field came back equal.
  EXPECT_EQ(mergeHeraldaChanges(kept, decoded), 0);
}

// A sender without audio adds one zero byte after the address; a record
// with audio keeps the older form, and an older record reads as with audio.
TEST(HeraldaMessage, AudioByteFollowsTheAddressOnlyWithoutAudio) {
  // Sizes: audio on with "" gives 42; audio off adds one byte (43, or 52 with the 9-character
  // address). `audioOn` = 7 with "a" gives 42 + 1 = 43, written as with audio.
  const struct {
    uint8_t audioOn;
    const char* address;
    size_t size;
  } cases[] = {{1, "", 42}, {1, "234.5.6.7", 51}, {0, "", 43}, {0, "234.5.6.7", 52}, {7, "a", 43}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.audioOn) + " " + c.address);
    Heralda status;
    status.audioOn = c.audioOn;
    status.multicastAddress = c.address;
    const auto bytes = encode(status);
    ASSERT_EQ(bytes.size(), c.size);
    Heralda decoded;
    decoded.audioOn = 5;
    ASSERT_TRUE(decodeHeraldaMessage(reinterpret_cast<const char*>(bytes.data()), bytes.size(), decoded));
    // Only the truth value is compared, since 7 need not decode as 7; `audioOn` starts at 5 so the
    // decoder must overwrite it.
    EXPECT_EQ(decoded.audioOn != 0, c.audioOn != 0);
    EXPECT_EQ(decoded.multicastAddress.length(), std::strlen(c.address));
  }
}

// The blended main picture's size rides after the audio byte, only when one
// is said: a record without it is the older form to the byte, and a receiver
// that reads only the audio byte reads every record as before.
TEST(HeraldaMessage, MainPictureSizeFollowsTheAudioByte) {
  const struct {
    uint8_t audioOn;
    int width, height;
    size_t size;
  } cases[] = {{1, 0, 0, 51}, {0, 0, 0, 52}, {1, 400, 300, 60}, {0, 1366, 768, 60}, {1, 401, 0, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.audioOn) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    Heralda status;
    status.focusDisplay = 3;
    status.imageCompoundMainVideoResolution = 2;
    status.multicastAddress = "234.5.6.7";
    status.audioOn = c.audioOn;
    Heralda unsized = status;
    status.imageCompoundMainVideoWidth = c.width;
    status.imageCompoundMainVideoHeight = c.height;
    const auto bytes = encode(status);
    ASSERT_EQ(bytes.size(), c.size);
    const auto older = encode(unsized);
    // The first 51 bytes must not change when a size is added.
    EXPECT_TRUE(std::equal(older.begin(), older.begin() + 51, bytes.begin()));
    if (bytes.size() > 51) {
      EXPECT_EQ(bytes[51] != 0, c.audioOn != 0);  // what older receivers read
    }
    if (bytes.size() == 60) {
      EXPECT_EQ(le32(bytes, 52), static_cast<uint32_t>(c.width));
      EXPECT_EQ(le32(bytes, 56), static_cast<uint32_t>(c.height));
    }
    Heralda decoded;
    ASSERT_TRUE(decodeHeraldaMessage(reinterpret_cast<const char*>(bytes.data()), bytes.size(), decoded));
    // `status` is merged with what it encoded to; zero means every field round-tripped.
    EXPECT_EQ(mergeHeraldaChanges(status, decoded), 0);
  }
}

// Fewer than the eight bytes of a size after the audio byte say no size.
TEST(HeraldaMessage, CutSizeReadsAsNone) {
  Heralda status;
  status.multicastAddress = "a";
  status.imageCompoundMainVideoWidth = 400;
  status.imageCompoundMainVideoHeight = 300;
  const auto whole = encode(status);
  // The whole message is 42 + 1 + 1 + 8 = 52 bytes. A cut of 1 to 7 leaves the audio byte with 7
  // down to 1 size bytes, each too few for a size.
  for (size_t cut = 1; cut < 8; ++cut) {
    Heralda decoded;
    ASSERT_TRUE(decodeHeraldaMessage(reinterpret_cast<const char*>(whole.data()), whole.size() - cut, decoded));
    EXPECT_EQ(decoded.audioOn, 1);
    EXPECT_EQ(decoded.imageCompoundMainVideoWidth, 0) << cut;
    EXPECT_EQ(decoded.imageCompoundMainVideoHeight, 0) << cut;
  }
}

// Any byte after the address but 0 reads as "with audio", so a record
// decoded and written again reads back the same.
TEST(HeraldaMessage, ForeignAudioByteReadsAsWithAudio) {
  Heralda status;
  status.multicastAddress = "a";
  auto bytes = encode(status);
  bytes.push_back(2);
  Heralda decoded;
  ASSERT_TRUE(decodeHeraldaMessage(reinterpret_cast<const char*>(bytes.data()), bytes.size(), decoded));
  EXPECT_EQ(decoded.audioOn, 1);
  // The re-encoded record carries audio 1, so no audio byte is written: 42 + "a" = 43.
  EXPECT_EQ(encode(decoded).size(), 43u);
}

TEST(HeraldaChangeMask, EachFieldSetsItsOwnBit) {
  for (int i = 0; i < static_cast<int>(std::size(kFieldSetters)); ++i) {
    SCOPED_TRACE(i);
    Heralda kept;
    kept.multicastAddress = "239.1.1.1";
    Heralda received = kept;
    kFieldSetters[i](received);
    // `kept` has a non-empty address, so bit 0x800 comes only from index 11 and not from the
    // empty-address rule.
    EXPECT_EQ(mergeHeraldaChanges(kept, received), 1 << i);
    // The change was taken over: the same record again is no change.
    EXPECT_EQ(mergeHeraldaChanges(kept, received), 0);
  }
}

TEST(HeraldaChangeMask, FirstMessageSetsTheBitsOfNonZeroFields) {
  Heralda kept;
  Heralda received;
  received.focusDisplay = 2;
  received.bulgelensMaskWidth = 100;
  received.bulgelensMaskHeight = 80;
  received.multicastAddress = "234.5.6.7";
  // 0x004 `focusDisplay`, 0x040 and 0x080 the bulge-lens mask width and height, 0x800 the address.
  EXPECT_EQ(mergeHeraldaChanges(kept, received), 0x004 | 0x040 | 0x080 | 0x800);
  Heralda resized = received;
  resized.bulgelensMaskWidth = 120;
  resized.bulgelensMaskHeight = 90;
  // 0x0C0 is 0x040 | 0x080: only the two mask dimensions changed.
  EXPECT_EQ(mergeHeraldaChanges(kept, resized), 0x0C0);
  EXPECT_EQ(kept.bulgelensMaskWidth, 120);
}

TEST(HeraldaChangeMask, EmptyAddressAlwaysCountsAsChanged) {
  Heralda kept;
  Heralda received;
  // The empty address compares unequal even to itself, so the same merge reports it again.
  EXPECT_EQ(mergeHeraldaChanges(kept, received), 0x800);
  EXPECT_EQ(mergeHeraldaChanges(kept, received), 0x800);
  kept.multicastAddress = "234.5.6.7";
  // The merge copies the empty address over the kept one.
  EXPECT_EQ(mergeHeraldaChanges(kept, received), 0x800);
  EXPECT_TRUE(kept.multicastAddress.isEmpty());
}

TEST(HeraldaChangeMask, SwitchesCompareAsWholeBytes) {
  Heralda kept;
  kept.directVideoModeOn = 1;
  kept.multicastAddress = "a";
  std::vector<uint8_t> bytes = encode(kept);
  // Byte value 2 is no usual switch value but is kept as read; the merge compares whole bytes, so
  // 1 → 2 counts as a change.
  bytes[0] = 2;
  Heralda received;
  ASSERT_TRUE(decodeHeraldaMessage(reinterpret_cast<const char*>(bytes.data()), bytes.size(), received));
  EXPECT_EQ(mergeHeraldaChanges(kept, received), 0x001);
  EXPECT_EQ(kept.directVideoModeOn, 2);
}

// Zero fields, then n little-endian at offset 38, then `textBytes` bytes of 'x'. For example, n =
// 0xFFFFFFFF gives FF FF FF FF, which must be refused rather than wrap 42 + n.
std::vector<uint8_t> withAddressLength(uint32_t n, size_t textBytes) {
  std::vector<uint8_t> bytes(42 + textBytes, 'x');
  std::memset(bytes.data(), 0, 38);
  bytes[38] = n & 0xFF;
  bytes[39] = n >> 8 & 0xFF;
  bytes[40] = n >> 16 & 0xFF;
  bytes[41] = n >> 24 & 0xFF;
  return bytes;
}

TEST(HeraldaMessage, MalformedMessagesAreDroppedWhole) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
    size_t addressLength;
  };
  // In "trailing bytes" the first 'x' after the 2-byte address is a non-zero audio byte (with
  // audio), and the 2 bytes after it are too few for a size. 2000 is cut to
  // `HeraldaMaxAddressLength`, 1023.
  const Case cases[] = {
      {"empty", {}, false, 0},
      {"one short of the fixed part", std::vector<uint8_t>(41, 0), false, 0},
      {"fixed part only", std::vector<uint8_t>(42, 0), true, 0},
      {"address length one past the end", withAddressLength(4, 3), false, 0},
      {"address length near 2^32", withAddressLength(0xFFFFFFFFu, 3), false, 0},
      {"address length exactly to the end", withAddressLength(3, 3), true, 3},
      {"trailing bytes after the address", withAddressLength(2, 5), true, 2},
      {"long address is cut", withAddressLength(2000, 2000), true, 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Heralda status;
    status.focusDisplay = 7;
    const bool ok = decodeHeraldaMessage(reinterpret_cast<const char*>(c.bytes.data()),
                                         static_cast<uint32_t>(c.bytes.size()), status);
    EXPECT_EQ(ok, c.accepted);
    if (ok) {
      // An accepted message overwrites every field, so the preset 7 becomes the message's 0.
      EXPECT_EQ(status.focusDisplay, 0);
      EXPECT_EQ(status.multicastAddress.length(), c.addressLength);
    } else {
      EXPECT_EQ(status.focusDisplay, 7);  // untouched
    }
  }
}

TEST(HeraldaMessage, AddressEndsAtAZeroByte) {
  auto bytes = withAddressLength(4, 4);
  bytes[42] = 'a';
  bytes[43] = 0;
  Heralda status;
  ASSERT_TRUE(decodeHeraldaMessage(reinterpret_cast<const char*>(bytes.data()), bytes.size(), status));
  // The announced length is 4, but the text stops at the zero byte after 'a'.
  EXPECT_EQ(std::string(status.multicastAddress.c_str()), "a");
}

// Changing `a` afterwards must not reach `b` or `c`, so neither copy shares the address text.
TEST(Heralda, CopiesAreDeep) {
  Heralda a;
  a.multicastAddress = "234.5.6.7";
  a.imageCompoundMaskType = 2;
  Heralda b(a);
  Heralda c;
  c = a;
  a.multicastAddress = "239.0.0.1";
  EXPECT_STREQ(b.multicastAddress.c_str(), "234.5.6.7");
  EXPECT_STREQ(c.multicastAddress.c_str(), "234.5.6.7");
  EXPECT_EQ(c.imageCompoundMaskType, 2);
}

}  // namespace
