/*
 * Tests for zeString. They check that every empty form owns no buffer and equals nothing, that the
 * hash shift wraps with sign-extended characters, and that copies are deep even when the source is
 * the string's own buffer.
 */
#include "zestring.h"

#include <gtest/gtest.h>

namespace {

TEST(ZeString, EmptyHasNoBufferAndEqualsNothing) {
  for (const zeString& s : {zeString(), zeString(""), zeString(nullptr)}) {
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.hash(), 0u);
    // Equality needs text on both sides, so an empty string is unequal even to "".
    EXPECT_FALSE(s == "");
    EXPECT_FALSE(s == nullptr);
  }
}

TEST(ZeString, HashShiftsWrapAfterTwentyFour) {
  // Shifts 0, 5, 10, 15, 20, 1: the sixth character lands at bit 1.
  EXPECT_EQ(zeString("\x01\x01\x01\x01\x01\x01").hash(),
            (1u << 0) ^ (1u << 5) ^ (1u << 10) ^ (1u << 15) ^ (1u << 20) ^ (1u << 1));
  // Characters are signed: 0x80 widens to 0xFFFFFF80.
  EXPECT_EQ(zeString("\x80").hash(), 0xFFFFFF80u);
}

TEST(ZeString, CopiesAreDeepAndSelfTailAssignmentWorks) {
  zeString a("hello");
  zeString b(a);
  EXPECT_NE(a.c_str(), b.c_str());
  EXPECT_TRUE(b == "hello");
  // The source points into a's own buffer, so the assignment must copy it before freeing that
  // buffer.
  a = a.c_str() + 2;
  EXPECT_TRUE(a == "llo");
  const zeString& self = a;
  a = self;
  EXPECT_TRUE(a == "llo");
  a = "";
  EXPECT_EQ(a.c_str(), nullptr);
}

}  // namespace
