/*
 * Tests GUID text parsing and formatting, the 16-byte layout, equality and hashing, and a few
 * HRESULT values and success tests.
 */
#include "guid.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "types.h"

namespace {

using platform::com::guidFromBytes;
using platform::com::guidToBytes;
using platform::com::parseGuid;
using platform::com::toString;

constexpr GUID kSample = platform::com::guid("{01020304-0506-0708-090A-0B0C0D0E0F10}");

TEST(Guid, ParseAndFormatRoundTrip) {
  struct Case {
    const char* text;
    const char* formatted;
  } cases[] = {
      {"{FFF4CBF9-0DAE-4990-88D2-8186340EFEC1}", "{FFF4CBF9-0DAE-4990-88D2-8186340EFEC1}"},
      {"{fff4cbf9-0dae-4990-88d2-8186340efec1}", "{FFF4CBF9-0DAE-4990-88D2-8186340EFEC1}"},  // lower case
      {"FFF4CBF9-0DAE-4990-88D2-8186340EFEC1", "{FFF4CBF9-0DAE-4990-88D2-8186340EFEC1}"},    // no braces
      {"{00000000-0000-0000-0000-000000000000}", "{00000000-0000-0000-0000-000000000000}"},
  };
  for (const Case& c : cases) {
    const auto g = parseGuid(c.text);
    ASSERT_TRUE(g) << c.text;
    // Any accepted spelling formats back in upper case with braces.
    EXPECT_EQ(toString(*g), c.formatted);
  }
  EXPECT_EQ(*parseGuid("{00000000-0000-0000-0000-000000000000}"), GUID_NULL);
}

TEST(Guid, RejectsMalformedText) {
  const char* cases[] = {
      "",
      "{FFF4CBF9-0DAE-4990-88D2-8186340EFEC1",    // missing brace
      "(FFF4CBF9-0DAE-4990-88D2-8186340EFEC1)",   // wrong brackets
      "{FFF4CBF9-0DAE-4990-88D2-8186340EFEC}",    // short
      "{FFF4CBF9-0DAE-4990-88D2-8186340EFEC11}",  // long
      "{FFF4CBF90-DAE-4990-88D2-8186340EFEC1}",   // dash misplaced
      "{GFF4CBF9-0DAE-4990-88D2-8186340EFEC1}",   // not hex
      "{FFF4CBF9-0DAE-4990-88D2-8186340EFE 1}",
  };
  // Each must be refused outright; the last has a space where a hex digit belongs.
  for (const char* c : cases) EXPECT_FALSE(parseGuid(c)) << c;
}

TEST(Guid, ByteLayoutIsLittleEndianForTheFirstThreeFields) {
  const auto bytes = guidToBytes(kSample);
  // The first field 0x01020304 becomes 04 03 02 01, the two 16-bit fields swap their bytes
  // likewise, and the last eight bytes stay in order.
  const std::uint8_t expected[16] = {0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07,
                                     0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected));
  EXPECT_EQ(guidFromBytes(expected), kSample);
}

TEST(Guid, EqualityAndHashing) {
  GUID other = kSample;
  // The copy differs in a single bit of the last byte, which both equality and the hash must
  // notice.
  other.Data4[7] ^= 1;
  EXPECT_NE(other, kSample);
  // The duplicate kSample collapses, leaving two elements.
  std::unordered_set<GUID> set{kSample, other, kSample};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.count(kSample));
}

TEST(Hresult, SuccessAndFailure) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  // S_FALSE counts as success, like S_OK.
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(FAILED(REGDB_E_CLASSNOTREG));
  EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)), 0x8007007Eu);
  EXPECT_EQ(static_cast<std::uint32_t>(E_OUTOFMEMORY), 0x8007000Eu);
}

}  // namespace
