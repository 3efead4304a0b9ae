// A multicast group of its own for the running test, so that tests running at the
// same time in one namespace never hear each other.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "koString.h"

inline koString testGroup(int offset = 0) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  const size_t h = std::hash<std::string>()(name);
  char text[32];
  std::snprintf(text, sizeof text, "239.%d.%d.%d", 100 + static_cast<int>(h % 100),
                static_cast<int>(h / 100 % 256), static_cast<int>((h / 25600 + offset) % 256));
  return koString(text);
}
