/*
 * Tests that zeNetwork counts its users: each initialize adds one, each shutdown removes one, and
 * shutdowns past zero leave the count at zero.
 */
#include "zenetwork.h"

#include <gtest/gtest.h>

namespace {

TEST(ZeNetwork, CountsStartsAndStopsNeverBelowZero) {
  const int base = zeNetwork::getUserCount();
  EXPECT_TRUE(zeNetwork::initialize());
  EXPECT_TRUE(zeNetwork::initialize());
  EXPECT_EQ(zeNetwork::getUserCount(), base + 2);
  EXPECT_TRUE(zeNetwork::shutdown());
  EXPECT_EQ(zeNetwork::getUserCount(), base + 1);
  EXPECT_TRUE(zeNetwork::shutdown());
  // After the two shutdowns the count is back to base, so base + 1 more shutdowns reach zero and
  // then try once to go below it.
  for (int i = 0; i < base + 1; ++i) zeNetwork::shutdown();
  EXPECT_EQ(zeNetwork::getUserCount(), 0);
}

}  // namespace
